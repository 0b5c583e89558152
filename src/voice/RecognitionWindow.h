#pragma once

namespace voice {

/** Opens the recognition window modally; returns when it has been destroyed. */
void openRecognitionWindow();

} // namespace voice
