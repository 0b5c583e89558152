#pragma once

#include <QLoggingCategory>

// Where silent failures and fallbacks are reported. Each category is off unless switched on, e.g.
// QT_LOGGING_RULES='marqeth.*=true': the program itself shows the user nothing of these failures.
// Report with qCDebug/qCInfo only; a custom category prints warnings even when not switched on.
Q_DECLARE_LOGGING_CATEGORY(lcApp)
Q_DECLARE_LOGGING_CATEGORY(lcFiles)
Q_DECLARE_LOGGING_CATEGORY(lcSpeech)
Q_DECLARE_LOGGING_CATEGORY(lcRecognizer)
Q_DECLARE_LOGGING_CATEGORY(lcHotkey)
Q_DECLARE_LOGGING_CATEGORY(lcSkins)
