#pragma once

#include <filesystem>

#include "app/Files.h"
#include "app/Text.h"

namespace voice {

/**
 * The file one opening of the recognition window saves its transcript to: "<stamp>.txt" in the
 * folder, or, when an entry of that name already exists (an earlier opening in the same second, a
 * file left by an earlier run), the first free "<stamp>(2).txt", "<stamp>(3).txt", ... so that no
 * earlier transcript is overwritten. Nothing is written until the first save, which claims the name
 * by creating the file exclusively: another opening in the same second, of this process or another,
 * or a link planted under the name, makes it take the next free one. The name claimed is kept by
 * every later save.
 */
class TranscriptFile
{
public:
    TranscriptFile() = default;
    /** A new file is created with the access given (see app::FileAccess). */
    TranscriptFile(const std::filesystem::path& folder, const app::GbkText& stamp,
                   app::FileAccess access = app::FileAccess::Shared);

    /** The file chosen: the name claimed once saved, until then the first name free. Empty for a default-made
     * object. */
    const std::filesystem::path& path() const { return m_path; }

    /**
     * Replaces the file's whole content with the text's bytes, atomically. False when it cannot be
     * written (the content stays as it was; a later save tries again).
     */
    bool save(const app::GbkText& content);

private:
    bool claimName();

    std::filesystem::path m_folder;
    app::GbkText m_stamp;
    app::FileAccess m_access = app::FileAccess::Shared;
    std::filesystem::path m_path;
    bool m_claimed = false;
};

} // namespace voice
