// Texts shown in message boxes come from files, settings and the recognizer; one that looks like
// markup must appear exactly as written, never as formatted text or a link.
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

#include "app/FatalError.h"
#include "app/HostServices.h"

namespace {

const QString kMarkup = QStringLiteral("<b>粗</b> <a href=\"x\">link</a> &amp; <i>it</i>");

/** Writes to stderr how the next message box shows its text, then closes it. */
void reportTheNextBox()
{
    QTimer::singleShot(0, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        auto* label = box ? box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")) : nullptr;
        if (!label) {
            std::fprintf(stderr, "no message box\n");
        } else {
            const bool asWritten = label->textFormat() == Qt::PlainText && label->text() == kMarkup;
            std::fprintf(stderr, "%s\n", asWritten ? "shown as written" : "shown as markup");
        }
        if (box)
            box->done(0);
    });
}

struct BoxCase
{
    const char* name;
    std::function<void()> show; // shows kMarkup in a message box
    int exitCode;               // how the process ends after the box
};

void PrintTo(const BoxCase& c, std::ostream* out)
{
    *out << c.name;
}

class MessageBoxText : public testing::TestWithParam<BoxCase>
{
};

/** Shows the case's box in an application of its own, then ends the process as the program would. */
void showAndExit(const BoxCase& c)
{
    static int argc = 1;
    static char name[] = "app_message_box_test";
    static char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    reportTheNextBox();
    c.show();
    std::exit(0);
}

TEST_P(MessageBoxText, MarkupIsShownAsWritten)
{
    // Each box runs in a process of its own: the fatal one ends it.
    EXPECT_EXIT(showAndExit(GetParam()), testing::ExitedWithCode(GetParam().exitCode), "shown as written");
}

INSTANTIATE_TEST_SUITE_P(Boxes, MessageBoxText,
                         testing::Values(BoxCase{"HostMessageBox",
                                                 [] {
                                                     app::hostServices().messageBox(kMarkup, app::kStyleOk,
                                                                                    QStringLiteral("t"));
                                                 },
                                                 0},
                                         BoxCase{"FatalStart", [] { app::fatalError(kMarkup); }, 1}),
                         [](const testing::TestParamInfo<BoxCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
