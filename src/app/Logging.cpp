#include "app/Logging.h"

// Warnings and above on by default; debug and info only when a logging rule turns them on.
Q_LOGGING_CATEGORY(lcApp, "marqeth.app", QtWarningMsg)
Q_LOGGING_CATEGORY(lcFiles, "marqeth.files", QtWarningMsg)
Q_LOGGING_CATEGORY(lcSpeech, "marqeth.speech", QtWarningMsg)
Q_LOGGING_CATEGORY(lcRecognizer, "marqeth.recognizer", QtWarningMsg)
Q_LOGGING_CATEGORY(lcHotkey, "marqeth.hotkey", QtWarningMsg)
Q_LOGGING_CATEGORY(lcSkins, "marqeth.skins", QtWarningMsg)
