// The skin engine: a shared library the program writes beside itself and loads at run time. It
// exports one C function, SkinH_AttachRes, which makes a skin block the look of every window of
// the process: the widget style, the palette, the fonts and style sheet rules for the ordinary
// controls. It never styles labels or line edits: their colours and fonts belong to the windows.
//
// Everything handed to Qt is built at run time: no string literal of this library, no subclass
// and no connection stays inside Qt, so nothing points into the library once it is unloaded.

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

#include "skins/SkinFormat.h"

namespace {

// The look the process had before the first skin, restored when no skin is given.
struct OriginalLook
{
    bool captured = false;
    std::string style;
    std::string font;
};

OriginalLook& originalLook()
{
    static OriginalLook look;
    return look;
}

std::string pixels(int value)
{
    char text[24];
    std::snprintf(text, sizeof text, "%dpx", value);
    return text;
}

QString qtText(const std::string& text)
{
    return QString::fromStdString(text);
}

QColor qtColour(const skins::SkinDescription& skin, const char* key)
{
    const auto colour = skin.colour(key);
    return colour ? QColor(colour->red, colour->green, colour->blue) : QColor();
}

// A fresh style every time: the application's style may have been changed behind the engine's back.
void useStyle(const std::string& name)
{
    if (name.empty())
        return;
    if (QStyle* style = QStyleFactory::create(qtText(name)))
        QApplication::setStyle(style);
}

QPalette skinPalette(const skins::SkinDescription& skin)
{
    const std::pair<QPalette::ColorRole, const char*> roles[] = {
        {QPalette::Window, "palette.window"},
        {QPalette::WindowText, "palette.window-text"},
        {QPalette::Base, "palette.base"},
        {QPalette::AlternateBase, "palette.alternate-base"},
        {QPalette::Text, "palette.text"},
        {QPalette::Button, "palette.button"},
        {QPalette::ButtonText, "palette.button-text"},
        {QPalette::Highlight, "palette.highlight"},
        {QPalette::HighlightedText, "palette.highlighted-text"},
        {QPalette::BrightText, "palette.highlighted-text"},
        {QPalette::ToolTipBase, "palette.tooltip-base"},
        {QPalette::ToolTipText, "palette.tooltip-text"},
        {QPalette::Link, "palette.link"},
        {QPalette::LinkVisited, "palette.link"},
        {QPalette::PlaceholderText, "palette.placeholder-text"},
    };
    QPalette palette;
    for (const auto& [role, key] : roles)
        palette.setColor(role, qtColour(skin, key));

    // The bevel shades follow the button colour, as a style expects, except the two that draw the
    // lines a control is seen by (the Windows style's groove, handle and check box edges): those
    // are the skin's border colour, which stands out from the window, where a shade of a button
    // as dark as the window would vanish into it. On a dark skin the lit edges are that colour too,
    // or a handle would show only its shadowed side.
    const QColor button = qtColour(skin, "palette.button");
    const QColor border = qtColour(skin, "controls.button-border");
    const bool darkSkin =
        qtColour(skin, "palette.window").lightnessF() < qtColour(skin, "palette.window-text").lightnessF();
    palette.setColor(QPalette::Light, darkSkin ? border : button.lighter(140));
    palette.setColor(QPalette::Midlight, button.lighter(115));
    palette.setColor(QPalette::Mid, button.darker(130));
    palette.setColor(QPalette::Dark, border);
    palette.setColor(QPalette::Shadow, border);

    const QColor disabledText = qtColour(skin, "palette.disabled-text");
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, button.darker(130));
    return palette;
}

// The Fusion style draws a slider's groove, handle and ticks and a check box's edges in its palette's
// window colour made 40 % darker. Neither control paints a background of its own, so their window
// colour serves only for those lines: one that makes them the skin's border colour.
// A check box's edge is that line 10 % lighter again.
QPalette outlinedPalette(const QPalette& palette, const QColor& outline)
{
    QPalette outlined = palette;
    outlined.setColor(QPalette::Window, outline.lighter(140));
    return outlined;
}

void setOutlinedControls(const QPalette& slider, const QPalette& checkBox)
{
    QApplication::setPalette(slider, std::string("QSlider").c_str());
    QApplication::setPalette(checkBox, std::string("QCheckBox").c_str());
}

std::string fontRule(const std::string& family, int pixelSize, const std::string& weight)
{
    std::string rule;
    if (!family.empty())
        rule += " font-family: \"" + family + "\";";
    if (pixelSize > 0)
        rule += " font-size: " + pixels(pixelSize) + ";";
    if (!weight.empty())
        rule += " font-weight: " + weight + ";";
    return rule;
}

// Rules only for controls that carry no colours of their own: push buttons, radio buttons, check
// boxes, group boxes, combo boxes and tool tips.
std::string skinStyleSheet(const skins::SkinDescription& skin)
{
    const auto c = [&skin](const char* key) { return skin.value(key); };
    const std::string radius = pixels(skin.number("controls.radius", 3));
    const std::string family = skin.value("skin.font-family");
    const std::string controlFont = fontRule(family, skin.number("skin.font-size", 0), "");
    const std::string buttonFont =
        fontRule(family, skin.number("skin.button-font-size", 0), skin.value("skin.button-font-weight"));
    const std::string gradient = "qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 ";

    std::string sheet;
    sheet += "QPushButton { color: " + c("palette.button-text") + "; background-color: " + gradient +
             c("controls.button-top") + ", stop: 1 " + c("controls.button-bottom") + "); border: 1px solid " +
             c("controls.button-border") + "; border-radius: " + radius + "; padding: 1px 6px;" + buttonFont +
             " }\n";
    sheet += "QPushButton:hover { background-color: " + gradient + c("controls.hover-top") + ", stop: 1 " +
             c("controls.hover-bottom") + "); border-color: " + c("controls.indicator") + "; }\n";
    sheet += "QPushButton:pressed, QPushButton:checked { background-color: " + c("controls.pressed") +
             "; color: " + c("controls.pressed-text") + "; }\n";
    sheet += "QPushButton:disabled { background-color: " + c("palette.button") +
             "; color: " + c("palette.disabled-text") + "; border-color: " + c("controls.frame") + "; }\n";
    sheet += "QGroupBox { color: " + c("controls.title") + "; border: 1px solid " + c("controls.frame") +
             "; border-radius: " + radius + "; margin-top: 7px;" + controlFont + " }\n";
    sheet += "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 8px;"
             " padding: 0px 3px; color: " +
             c("controls.title") + "; }\n";
    sheet += "QRadioButton, QCheckBox { color: " + c("palette.window-text") + "; spacing: 4px;" +
             controlFont + " }\n";
    // a ring of 2 pixels: at one, antialiasing leaves too little of a small circle in the border colour
    sheet += "QRadioButton::indicator { width: 8px; height: 8px; border: 2px solid " +
             c("controls.button-border") + "; border-radius: 6px; background-color: " + c("palette.base") +
             "; }\n";
    sheet += "QRadioButton::indicator:hover { border-color: " + c("controls.indicator") + "; }\n";
    sheet += "QRadioButton::indicator:checked { border-color: " + c("controls.indicator") +
             "; background-color: qradialgradient(cx: 0.5, cy: 0.5, radius: 0.5, fx: 0.5, fy: 0.5, stop: 0 " +
             c("controls.indicator") + ", stop: 0.55 " + c("controls.indicator") + ", stop: 0.65 " +
             c("palette.base") + ", stop: 1 " + c("palette.base") + "); }\n";
    sheet += "QComboBox { color: " + c("palette.text") + "; background-color: " + c("palette.base") +
             "; border: 1px solid " + c("controls.button-border") + "; border-radius: " + radius +
             "; padding: 1px 4px;" + controlFont + " }\n";
    sheet += "QComboBox:hover { border-color: " + c("controls.indicator") + "; }\n";
    sheet += "QComboBox QAbstractItemView { color: " + c("palette.text") +
             "; background-color: " + c("palette.base") +
             "; selection-background-color: " + c("palette.highlight") +
             "; selection-color: " + c("palette.highlighted-text") + "; border: 1px solid " +
             c("controls.button-border") + "; }\n";
    // the transcript box keeps the colours its window gives it; only its edge is the skin's
    sheet += "QPlainTextEdit { border: 1px solid " + c("controls.button-border") + "; }\n";
    sheet += "QToolTip { color: " + c("palette.tooltip-text") +
             "; background-color: " + c("palette.tooltip-base") + "; border: 1px solid " +
             c("controls.button-border") + "; padding: 2px; }\n";
    return sheet;
}

void captureOriginalLook(QApplication* application)
{
    OriginalLook& look = originalLook();
    if (look.captured)
        return;
    look.captured = true;
    look.style = application->style()->name().toStdString();
    look.font = QApplication::font().toString().toStdString();
}

void restoreOriginalLook()
{
    const OriginalLook& look = originalLook();
    qApp->setStyleSheet(QString());
    useStyle(look.style);
    QApplication::setPalette(QApplication::style()->standardPalette());
    setOutlinedControls(QApplication::style()->standardPalette(), QApplication::style()->standardPalette());
    QFont font;
    if (font.fromString(qtText(look.font)))
        QApplication::setFont(font);
}

} // namespace

/**
 * Makes the skin block the look of the process: 1 when done, 0 when there is no QApplication or
 * the block is not a good skin (the look is then left as it was). A null block or a length of 0
 * brings back the look the process had before its first skin. The text and the three numbers
 * after the length are accepted and not used.
 */
extern "C" __attribute__((visibility("default"))) std::int32_t
SkinH_AttachRes(const unsigned char* skinBlock, std::int32_t length, const char* /*key*/, std::int32_t /*x*/,
                std::int32_t /*y*/, std::int32_t /*z*/)
{
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!application)
        return 0;
    captureOriginalLook(application);

    if (!skinBlock || length <= 0) {
        restoreOriginalLook();
        return 1;
    }
    const auto text = skins::unpackSkinBlock(skinBlock, std::size_t(length));
    if (!text)
        return 0;
    const auto skin = skins::SkinDescription::parse(*text);
    if (!skin || !skins::skinProblems(*skin).empty())
        return 0;

    useStyle(skin->value("skin.style"));
    const QPalette palette = skinPalette(*skin);
    QApplication::setPalette(palette);
    const QColor border = qtColour(*skin, "controls.button-border");
    setOutlinedControls(outlinedPalette(palette, border), outlinedPalette(palette, border.darker(110)));
    const std::string family = skin->value("skin.font-family");
    const int pixelSize = skin->number("skin.font-size", 0);
    if (!family.empty() || pixelSize > 0) {
        QFont font = QApplication::font();
        if (!family.empty())
            font.setFamilies({qtText(family), qtText("Noto Sans CJK SC")});
        if (pixelSize > 0)
            font.setPixelSize(pixelSize);
        QApplication::setFont(font);
    } else {
        QFont font;
        if (font.fromString(qtText(originalLook().font)))
            QApplication::setFont(font);
    }
    application->setStyleSheet(qtText(skinStyleSheet(*skin)));
    return 1;
}
