#pragma once

#include <filesystem>

#include "app/Text.h"

namespace voice {

/**
 * The file one opening of the recognition window saves its transcript to: "<stamp>.txt" in the
 * folder, or, when an entry of that name already exists (an earlier opening in the same second, a
 * file left by an earlier run), the first free "<stamp>(2).txt", "<stamp>(3).txt", ... so that no
 * earlier transcript is overwritten. The name is chosen once, when the object is made, and kept by
 * every save; nothing is written until the first save.
 */
class TranscriptFile
{
public:
    TranscriptFile() = default;
    TranscriptFile(const std::filesystem::path& folder, const app::Text& stamp);

    /** The chosen file; empty for a default-made object. */
    const std::filesystem::path& path() const { return m_path; }

    /**
     * Replaces the file's whole content with the text's bytes, atomically. False when it cannot be
     * written (the content stays as it was; a later save tries again).
     */
    bool save(const app::Text& content) const;

private:
    std::filesystem::path m_path;
};

} // namespace voice
