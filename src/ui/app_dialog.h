#pragma once

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QPointer>

class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace norvelle {

class ButtonRow;

// The base of the system's dialogs: a panel with a title, content and a row
// of buttons, on a sheet that covers the parent's window and dims it. The
// panel fits the window: content taller than the room there is scrolls
// between the title and the buttons, which stay in view, and the buttons
// stand one above the other when the panel is too narrow for them. The
// dialog is window-modal: the page under it takes no input, its shortcuts
// included. Once it closes, the window it covered takes the keys again, its
// focus where it was. Unless it is made dismissible it closes only through its own
// buttons: a tap on the dimmed window, Esc and the system's close do nothing.
// Dismissed, it finishes as rejected. Title and texts are plain text.
//
// Show it with runDialog(), which also deletes it.
class AppDialog : public QDialog {
    Q_OBJECT
public:
    enum class Dismissal { ButtonsOnly, OutsideTapOrEsc };
    enum class ButtonKind { Text, Filled, Destructive };

    AppDialog(QWidget* parent, const QString& title, Dismissal dismissal = Dismissal::ButtonsOnly);

    // Where the content goes, between the title and the buttons.
    QVBoxLayout* body() const { return m_body; }
    // What scrolls the content when the window is too short for it.
    QScrollArea* bodyScroll() const { return m_bodyScroll; }
    // Adds a button to the row at the foot of the panel; the first added
    // stands at the start side. The caller connects what it does. A filled
    // button is the dialog's primary action.
    QPushButton* addButton(const QString& text, ButtonKind kind);
    // Puts a widget (a total) just above the buttons, out of the content's
    // scrolling: it stays in view with them whatever the content's length
    // and whatever the content says under its fields.
    void addFooter(QWidget* widget);

    // Where a message of this height stands over the dialog (its top, in
    // the dialog's coordinates): never over the buttons or what stands
    // beside them (a total). Under the panel when there is room there, as
    // on a page; else over the panel's title, the one part of a dialog
    // filling the window that nobody needs to see meanwhile.
    int messageTop(int height) const;

    QFrame* panel() const { return m_panel; }
    ButtonRow* buttonRow() const { return m_buttons; }
    QLabel* titleLabel() const { return m_title; }
    bool isDismissible() const { return m_dismissal == Dismissal::OutsideTapOrEsc; }
    // The window the sheet covers: the parent's window.
    QWidget* coveredWindow() const { return m_host; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void coverHost();
    void pressForEnter();

    Dismissal m_dismissal;
    QWidget* m_host = nullptr; // the window the sheet covers
    QFrame* m_panel;
    QLabel* m_title;
    QVBoxLayout* m_body;
    QScrollArea* m_bodyScroll;
    ButtonRow* m_buttons;
    QList<QPointer<QPushButton>> m_primaries; // the filled buttons; one is shown at a time
};

// Opens the dialog over its parent's window and gives its result
// (QDialog::Accepted, Rejected or what done() was called with) once it has
// finished. The dialog is deleted afterwards: read what it gathered in a slot
// of its finished() or accepted() signal.
//
// When the dialog or its parent is destroyed first, the result is Rejected.
// The caller always resumes on a later turn of the event loop, never inside
// the dialog's signal or a destructor: a QPointer to a page that was being
// destroyed then already reads null.
QCoro::Task<int> runDialog(AppDialog* dialog);

} // namespace norvelle
