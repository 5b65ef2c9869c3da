#pragma once

#include <QFont>
#include <QPalette>
#include <QString>

namespace norvelle {

// What the application is dressed in: colours for the toolkit's own drawing,
// the style sheet for the finer traits, and the UI font.
struct Theme {
    QPalette palette;
    QString styleSheet;
    QFont font;
};

// Widgets opt into a look by setting these dynamic properties before they are
// shown, e.g. frame->setProperty(ThemeProperty::role, ThemeRole::card).
namespace ThemeProperty {
inline constexpr const char* role = "role";
inline constexpr const char* error = "error";     // bool, on a text field: red border
inline constexpr const char* focused = "focused"; // bool, on a field label: its field has focus
inline constexpr const char* kind = "kind";       // on a snack bar: "success", "error" or "warning"
inline constexpr const char* tone = "tone";       // on a figure: "success", "info" or "error"; on a choice
                                                  // button: "primary" (green) or "secondary" (blue)
inline constexpr const char* fit = "fit";         // on a filled button: "compact" shows its text smaller,
                                                  // where a narrow window has no room for the normal size
inline constexpr const char* unavailable = "unavailable"; // bool, on a home card and its title: dimmed, out of
                                                          // reach now, yet focusable (a disabled widget is not)
} // namespace ThemeProperty

namespace ThemeRole {
inline constexpr const char* card = "card";                     // QFrame: flat, outlined
inline constexpr const char* outlinedButton = "outlined";       // QPushButton with a border only
inline constexpr const char* dialogTitle = "dialogTitle";       // QLabel: bold 20 pt
inline constexpr const char* dialogContent = "dialogContent";   // QLabel: 15 pt
inline constexpr const char* snackBar = "snackBar";             // QFrame floating over the page
inline constexpr const char* mutedText = "muted";               // QLabel: small text, hints
inline constexpr const char* divider = "divider";               // QFrame line
inline constexpr const char* fieldLabel = "fieldLabel";         // QLabel above a text field
inline constexpr const char* errorText = "errorText";           // QLabel: red, bold
inline constexpr const char* successBox = "successBox";         // QFrame: green border and text
inline constexpr const char* warningBox = "warningBox";         // QFrame: amber border and text
inline constexpr const char* errorBox = "errorBox";             // QFrame: red border and text
inline constexpr const char* strongText = "strong";             // QLabel: bold body text
inline constexpr const char* selectableText = "selectableText"; // QTextEdit read as dialog text: no frame, 15 pt
inline constexpr const char* appBar = "appBar";                 // QFrame: the bar at the top of a page
inline constexpr const char* appBarTitle = "appBarTitle";       // QLabel: the title in it
inline constexpr const char* heroTitle = "heroTitle";           // QLabel: the splash screen's name
inline constexpr const char* screenTitle = "screenTitle";       // QLabel: a centred screen's title
inline constexpr const char* notice = "notice";                 // QLabel: a bold notice in a page
inline constexpr const char* cameraBackdrop = "cameraBackdrop"; // QWidget (styled background): behind a camera view
inline constexpr const char* cardTitle = "cardTitle";           // QLabel: bold title at the top of a card
inline constexpr const char* destructiveButton = "destructive"; // QPushButton filled in the error colour
inline constexpr const char* dialogSheet = "dialogSheet";       // QDialog covering its window, dimming it
inline constexpr const char* dialogPanel = "dialogPanel";       // QFrame: the dialog itself on the sheet
inline constexpr const char* tableView = "table";               // QTableView of a list card
inline constexpr const char* barName = "barName";               // QLabel: the signed-in name in the status bar
inline constexpr const char* figure = "figure";                 // QLabel: a bold figure, coloured by its tone
inline constexpr const char* figureTotal = "figureTotal";       // QLabel: an emphasised total line, bold 14 pt
inline constexpr const char* menuCard = "menuCard";             // button drawn as a card of a menu; dimmed when disabled
inline constexpr const char* menuCardTitle = "menuCardTitle";   // QLabel: the title on a menu card
inline constexpr const char* chip = "chip";                     // checkable QPushButton: a filter chip
inline constexpr const char* choice = "choice";                 // checkable QPushButton: one of side-by-side options,
                                                                // filled in its tone while checked
inline constexpr const char* tab = "tab";                       // checkable QPushButton: a tab, underlined blue while checked
inline constexpr const char* destructiveText = "destructiveText"; // flat QPushButton or QToolButton in the error colour
inline constexpr const char* secondaryText = "secondaryText";   // QLabel: grey, of any size
inline constexpr const char* successText = "successText";       // QLabel: green
inline constexpr const char* dangerText = "dangerText";         // QLabel: red, of any size
} // namespace ThemeRole

// Sizes in logical pixels.
namespace ThemeSize {
inline constexpr int buttonIcon = 22; // icon or progress ring beside a button's text
inline constexpr int toolIcon = 24;   // icon-only buttons
inline constexpr int lineIcon = 16;   // the buttons of a cart's or an order's lines
inline constexpr int lineDropIcon = 12; // the button that takes a line out, beside its name
inline constexpr int statusIcon = 20; // icon in a status box
inline constexpr int appBarHeight = 56;
inline constexpr int busyRing = 36;       // the ring of a loading state
inline constexpr int lockIcon = 56;       // the icon of a permission-denied card
inline constexpr int lockCardWidth = 440; // the widest a permission-denied card grows
inline constexpr int dialogWidth = 420;   // the widest a dialog panel grows
inline constexpr int wideDialogWidth = 560; // the widest a dialog with a form and long buttons grows
inline constexpr int cardPadding = 16;
inline constexpr int cardSpacing = 12;
inline constexpr int fieldSpacing = 4;    // between a field, its label and its error text
} // namespace ThemeSize

// Filled buttons are plain QPushButtons; text buttons are flat QPushButtons.
namespace AppTheme {

// The dark theme, built afresh on each call.
Theme darkTheme();

// Dresses the running application in the theme: style, palette, style sheet
// and font (loading the UI fonts first).
void apply(const Theme& theme);

} // namespace AppTheme

} // namespace norvelle
