/*
 * Builds the application's dark look from the AppColors constants and installs it across the whole
 * application. darkTheme() gathers three parts into a Theme: a QPalette with a colour for each
 * role, the application's font, and a style sheet made from a template. In that template, @names
 * stand for colours and are replaced with rgba() strings. Widgets pick up the sheet's rules by
 * carrying dynamic properties such as role, kind, tone, error, focused or unavailable, set by the
 * code that builds them. apply() then loads the UI fonts and sets the style, palette, font and
 * sheet, in that order, on the running QApplication.
 */
#include "ui/app_theme.h"

#include "ui/app_colors.h"
#include "ui/ui_fonts.h"

#include <QApplication>
#include <QStyleFactory>

#include <utility>

namespace norvelle {

namespace {

// Keeps the red, green and blue of rgb but replaces its alpha, whatever alpha rgb carried. For
// example, withAlpha(0xFF102030, 64) gives the same colour at alpha 64 of 255.
QColor withAlpha(QRgb rgb, int alpha)
{
    QColor colour = QColor::fromRgba(rgb);
    colour.setAlpha(alpha);
    return colour;
}

// Every colour comes from AppColors, so a change there reaches both the palette and the style
// sheet, which reads the same constants.
QPalette darkPalette()
{
    using namespace AppColors;
    QPalette palette;
    // The two-argument setColor sets the role in every colour group (active, inactive and
    // disabled). This is why the disabled overrides further down must come after these calls:
    // otherwise the calls here would overwrite them.
    const auto set = [&palette](QPalette::ColorRole role, QRgb rgb) { palette.setColor(role, QColor::fromRgba(rgb)); };
    set(QPalette::Window, background);
    set(QPalette::WindowText, text);
    set(QPalette::Base, surface);
    set(QPalette::AlternateBase, raised);
    set(QPalette::Text, text);
    set(QPalette::PlaceholderText, mutedText);
    set(QPalette::Button, surface);
    set(QPalette::ButtonText, text);
    set(QPalette::BrightText, error);
    set(QPalette::Light, raised);
    set(QPalette::Midlight, raised);
    set(QPalette::Mid, outline);
    set(QPalette::Dark, background);
    set(QPalette::Shadow, background);
    set(QPalette::HighlightedText, text);
    set(QPalette::Link, primary);
    set(QPalette::LinkVisited, secondary);
    set(QPalette::ToolTipBase, tooltipBackground);
    set(QPalette::ToolTipText, tooltipText);
    // Highlight is set through withAlpha rather than the set lambda, because the lambda keeps the
    // constant's own alpha. The sheet's @selection uses the same alpha, so selections in widgets
    // drawn from the palette and in widgets drawn from the sheet look alike.
    palette.setColor(QPalette::Highlight, withAlpha(primary, selectionAlpha));
    // Only the disabled group changes here. Disabled text of every kind becomes muted, while the
    // active and inactive groups keep the colours set above.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, QColor::fromRgba(mutedText));
    // A disabled button's face takes the raised colour. This matches the sheet's
    // QPushButton:disabled rule for widgets drawn by the palette alone.
    palette.setColor(QPalette::Disabled, QPalette::Button, QColor::fromRgba(raised));
    return palette;
}

// Turns a colour into the rgba() form the sheet's @names are replaced with. The alpha is written
// as the 0 to 255 integer QColor holds, not as a fraction. For example, red 18, green 52, blue 86
// and alpha 255 give "rgba(18, 52, 86, 255)".
QString cssColour(const QColor& colour)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alpha());
}

// The style sheet, written with @names that stand for the palette's colours.
const char* const styleSheetTemplate = R"css(
QDialog, QMessageBox { background-color: @surface; border: 1px solid @outline; }
QDialog[role="dialogSheet"] { background-color: transparent; border: none; }
QFrame[role="dialogPanel"] { background-color: @surface; border: 1px solid @outline; border-radius: 16px; }
QFrame[role="dialogPanel"] QLabel { border: none; background: transparent; }

QLabel[role="muted"] { color: @muted; font-size: 10pt; }
QLabel[role="dialogTitle"] { font-size: 20pt; font-weight: bold; }
QLabel[role="dialogContent"] { font-size: 15pt; }
QLabel[role="fieldLabel"] { color: @muted; font-size: 10pt; }
QLabel[role="fieldLabel"][focused="true"] { color: @primary; }
QLabel[role="errorText"] { color: @error; font-weight: bold; }
QLabel[role="strong"] { font-weight: bold; }

QPushButton {
    background-color: @primary; color: @background; border: none; border-radius: 10px;
    padding: 8px 18px; font-size: 18pt; font-weight: bold;
}
QPushButton:disabled { background-color: @raised; color: @disabledButtonText; }
QPushButton[flat="true"] { background-color: transparent; color: @primary; font-size: 11pt; }
QPushButton[flat="true"]:disabled { color: @muted; }
QPushButton[role="outlined"] {
    background-color: transparent; color: @text; border: 1px solid @outline; font-size: 11pt;
}
QPushButton[role="outlined"]:disabled { color: @muted; }
QPushButton[role="destructive"] { background-color: @error; color: @background; }
QPushButton[role="destructive"]:disabled { background-color: @raised; color: @disabledButtonText; }
QPushButton[fit="compact"][flat="false"] { font-size: 14pt; padding: 8px 12px; }

QLineEdit, QTextEdit, QPlainTextEdit, QSpinBox, QDoubleSpinBox, QDateEdit, QComboBox {
    background-color: @surface; color: @text; border: 1px solid @outline; border-radius: 8px;
    padding: 6px 10px; selection-background-color: @selection; selection-color: @text;
}
QLineEdit { lineedit-password-character: 8226; }
QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QSpinBox:focus, QDoubleSpinBox:focus,
QDateEdit:focus, QComboBox:focus { border: 1px solid @primary; }
QLineEdit[error="true"], QTextEdit[error="true"], QPlainTextEdit[error="true"], QSpinBox[error="true"],
QDoubleSpinBox[error="true"], QDateEdit[error="true"], QComboBox[error="true"] { border: 1px solid @error; }
QLineEdit[error="true"]:focus, QTextEdit[error="true"]:focus, QPlainTextEdit[error="true"]:focus,
QSpinBox[error="true"]:focus, QDoubleSpinBox[error="true"]:focus, QDateEdit[error="true"]:focus,
QComboBox[error="true"]:focus { border: 2px solid @error; padding: 5px 9px; }
QLineEdit:disabled, QTextEdit:disabled, QPlainTextEdit:disabled, QSpinBox:disabled,
QDoubleSpinBox:disabled, QDateEdit:disabled, QComboBox:disabled { color: @muted; }
QTextEdit[role="selectableText"], QTextEdit[role="selectableText"]:focus {
    background-color: transparent; border: none; padding: 0; font-size: 15pt;
}
QComboBox QAbstractItemView { background-color: @surface; border: 1px solid @outline; selection-color: @primary; }

QFrame[role="card"] { background-color: @surface; border: 1px solid @outline; border-radius: 12px; }
QFrame[role="card"] QLabel { border: none; background: transparent; }
QLabel[role="cardTitle"] { font-size: 14pt; font-weight: bold; }
QWidget[role="menuCard"] { background-color: @surface; border: 1px solid @outline; border-radius: 14px; }
QWidget[role="menuCard"]:hover, QWidget[role="menuCard"]:focus { border: 1px solid @primary; }
QWidget[role="menuCard"][unavailable="true"] { background-color: @background; border: 1px solid @raised; }
QWidget[role="menuCard"][unavailable="true"]:focus { border: 1px solid @primary; }
QLabel[role="menuCardTitle"] { font-size: 15pt; font-weight: bold; }
QLabel[role="menuCardTitle"][unavailable="true"] { color: @muted; }
QTableView[role="table"] { background-color: @surface; border: none; gridline-color: @outline; }
QTableView[role="table"] QHeaderView::section {
    background-color: @surface; color: @muted; border: none; border-bottom: 1px solid @outline; padding: 6px 10px;
}
QFrame[role="divider"] { background-color: @outline; border: none; max-height: 1px; }
QFrame[role="snackBar"], QWidget[role="snackBar"] { border: none; border-radius: 8px; }
QWidget[role="snackBar"][kind="success"] { background-color: @primary; }
QWidget[role="snackBar"][kind="error"] { background-color: @error; }
QWidget[role="snackBar"][kind="warning"] { background-color: @warning; }
QFrame[role="successBox"] { border: 1px solid @primary; border-radius: 10px; background-color: @successFill; }
QFrame[role="successBox"] QLabel { color: @primary; border: none; background: transparent; }
QFrame[role="warningBox"] { border: 1px solid @warning; border-radius: 10px; background-color: @warningFill; }
QFrame[role="warningBox"] QLabel { color: @warning; border: none; background: transparent; }
QFrame[role="errorBox"] { border: 1px solid @error; border-radius: 10px; background-color: @errorFill; }
QFrame[role="errorBox"] QLabel { color: @error; border: none; background: transparent; }
QFrame[role="appBar"] { background-color: @surface; border: none; border-bottom: 1px solid @outline; }
QLabel[role="appBarTitle"] { font-size: 16pt; font-weight: bold; }
QLabel[role="heroTitle"] { font-size: 32px; font-weight: bold; }
QLabel[role="screenTitle"] { font-size: 26px; font-weight: bold; }
QLabel[role="notice"] { font-size: 16pt; font-weight: bold; }
QWidget[role="cameraBackdrop"] { background-color: @cameraBackdrop; }
QLabel[role="barName"] { font-size: 12pt; font-weight: bold; }
QLabel[role="figure"] { font-weight: bold; }
QLabel[role="figure"][tone="success"] { color: @primary; }
QLabel[role="figure"][tone="info"] { color: @secondary; }
QLabel[role="figure"][tone="error"] { color: @error; }
QLabel[role="figureTotal"] { font-size: 14pt; font-weight: bold; }
QLabel[role="figureTotal"][tone="success"] { color: @primary; }
QLabel[role="figureTotal"][tone="error"] { color: @error; }
/* A figure the keyboard stops at shows where the keys are. */
QLabel:focus, QFrame[role="card"] QLabel:focus, QFrame[role="dialogPanel"] QLabel:focus {
    background-color: @raised; border-radius: 4px; }

QToolButton { background-color: transparent; border: none; border-radius: 8px; padding: 6px; }
QToolButton:hover { background-color: @raised; }
QFrame[role="snackBar"] QLabel, QWidget[role="snackBar"] QLabel {
    color: @background; font-size: 14pt; font-weight: 600; background: transparent;
}

QMenu { background-color: @surface; border: 1px solid @outline; }
QMenu::item:selected { background-color: @raised; }

QTabBar::tab { color: @muted; background: transparent; padding: 8px 16px; border-bottom: 2px solid @outline; }
QTabBar::tab:selected { color: @primary; border-bottom: 2px solid @primary; }
/* The arrows of a bar whose tabs do not all fit: a fingertip wide each. */
QTabBar::scroller { width: 88px; }
QTabBar QToolButton { background-color: @surface; border: 1px solid @outline; border-radius: 8px; padding: 0; }
QTabBar QToolButton:disabled { background-color: transparent; }

QListView::item:selected, QTreeView::item:selected, QTableView::item:selected {
    color: @primary; background-color: @raised;
}

QCheckBox::indicator, QRadioButton::indicator {
    width: 16px; height: 16px; border: 1px solid @outline; background-color: @surface;
}
QRadioButton::indicator { border-radius: 8px; }
QCheckBox::indicator:checked, QRadioButton::indicator:checked { background-color: @primary; border-color: @primary; }

QProgressBar { background-color: @raised; border: none; border-radius: 4px; text-align: center; }
QProgressBar::chunk { background-color: @primary; border-radius: 4px; }

QPushButton[role="chip"] {
    background-color: @surface; color: @text; border: 1px solid @outline; border-radius: 16px;
    padding: 4px 14px; font-size: 11pt; font-weight: normal;
}
QPushButton[role="chip"]:checked { background-color: @selection; border-color: @primary; color: @primary; }
QPushButton[role="choice"] {
    background-color: transparent; color: @text; border: 1px solid @outline; border-radius: 10px;
    padding: 8px 12px; font-size: 12pt;
}
QPushButton[role="choice"][tone="primary"]:checked { background-color: @primary; border-color: @primary; color: @background; }
QPushButton[role="choice"][tone="secondary"]:checked { background-color: @secondary; border-color: @secondary; color: @background; }
QPushButton[role="tab"] {
    background-color: transparent; color: @muted; border: none; border-bottom: 2px solid @outline; border-radius: 0;
    padding: 8px 10px; font-size: 11pt;
}
QPushButton[role="tab"]:checked { color: @secondary; border-bottom: 2px solid @secondary; }
QPushButton[role="destructiveText"], QToolButton[role="destructiveText"] {
    background-color: transparent; color: @error; font-size: 11pt; padding: 4px 8px;
}
QPushButton[role="destructiveText"]:disabled { color: @muted; }
QLabel[role="secondaryText"] { color: @muted; }
QLabel[role="successText"] { color: @primary; }
QLabel[role="dangerText"] { color: @error; }

QToolTip { background-color: @tooltipBackground; color: @tooltipText; border: none; font-size: 12pt; }
)css";

// Fills the template by replacing each @name with its colour's rgba() text. Any @name left out of
// the table stays in the sheet as written.
QString darkStyleSheet()
{
    using namespace AppColors;
    // Longer names first, so that no name is replaced inside another.
    const std::pair<const char*, QColor> colours[] = {
        {"@disabledButtonText", QColor::fromRgba(disabledButtonText)},
        {"@tooltipBackground", QColor::fromRgba(tooltipBackground)},
        {"@tooltipText", QColor::fromRgba(tooltipText)},
        {"@cameraBackdrop", QColor::fromRgba(cameraBackdrop)},
        {"@background", QColor::fromRgba(background)},
        {"@successFill", withAlpha(success, fillAlpha)},
        {"@warningFill", withAlpha(warning, fillAlpha)},
        {"@errorFill", withAlpha(error, fillAlpha)},
        {"@warning", QColor::fromRgba(warning)},
        {"@selection", withAlpha(primary, selectionAlpha)},
        {"@surface", QColor::fromRgba(surface)},
        {"@outline", QColor::fromRgba(outline)},
        {"@primary", QColor::fromRgba(primary)},
        {"@secondary", QColor::fromRgba(secondary)},
        {"@raised", QColor::fromRgba(raised)},
        {"@error", QColor::fromRgba(error)},
        {"@secondary", QColor::fromRgba(secondary)},
        {"@muted", QColor::fromRgba(mutedText)},
        {"@text", QColor::fromRgba(text)},
    };
    // The template is UTF-8 text. Each replace() works on the whole sheet, so every use of a name
    // changes at once.
    QString sheet = QString::fromUtf8(styleSheetTemplate);
    // The table is walked in order, and the order matters where one name begins another.
    // "@warningFill" and "@errorFill" are replaced before "@warning" and "@error". Had "@warning"
    // gone first, it would have turned "@warningFill" into an rgba() string followed by "Fill".
    for (const auto& [name, colour] : colours)
        sheet.replace(QLatin1String(name), cssColour(colour));
    // Every @name listed in the table has been replaced by this point, so the sheet holds rgba()
    // values wherever those names appeared.
    return sheet;
}

} // namespace

// Only builds the Theme and changes nothing in the running application. apply() is what installs
// it.
Theme AppTheme::darkTheme()
{
    // The family name is taken from ui_fonts.h, and apply() loads those fonts before this font is
    // set on the application. At 11 points, this is the size of any text that no sheet rule sizes,
    // such as QPushButton's 18pt or a dialog title's 20pt.
    QFont font(uiFontFamily, 11);
    // The palette and the sheet are built on each call, so two calls give two equal but separate
    // Themes.
    return Theme{darkPalette(), darkStyleSheet(), font};
}

// Changes the look of every widget in the application, both those already shown and those made
// later.
void AppTheme::apply(const Theme& theme)
{
    // The fonts are loaded first so that, when the theme's font is set below, its family is one
    // the application already knows.
    loadUiFonts();
    // Fusion draws with the palette on every platform; native styles may not.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // The palette colours whatever the style sheet leaves to the style, such as disabled text and
    // tooltip colours where no rule names them.
    QApplication::setPalette(theme.palette);
    // Sets the base font for all widgets. Sheet rules with a font-size or font-weight override it
    // for the widgets they match.
    QApplication::setFont(theme.font);
    // Set last, the sheet's rules take effect over the palette for the widgets they match.
    // Matching is by the role and other properties each widget carries.
    qApp->setStyleSheet(theme.styleSheet);
}

} // namespace norvelle
