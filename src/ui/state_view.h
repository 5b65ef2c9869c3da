#pragma once

#include <QStackedWidget>

class QLabel;

namespace norvelle {

class BusyIndicator;

// Stands where data will show: a turning ring while it loads, "خطأ: " and the
// error in red when it failed, a muted text when there is nothing, and the
// content once there is. Texts are plain text: errors may quote outside data.
class StateView : public QStackedWidget {
    Q_OBJECT
public:
    enum class State { Loading, Error, Empty, Content };

    // content: the widget that shows the data (it becomes a child).
    explicit StateView(QWidget* content, const QString& emptyText = {}, QWidget* parent = nullptr);

    void showLoading();
    void showError(const QString& error);
    void showEmpty();
    void showContent();

    State state() const { return m_state; }
    // What the error or empty state says now ("خطأ: ..." or the empty text).
    QString message() const;
    QWidget* content() const { return m_content; }
    void setEmptyText(const QString& text);
    // A fixed text, muted like the empty text, shown for every failure in
    // place of "خطأ: " and the error: for lists whose errors say nothing a
    // user can act on.
    void setFailureText(const QString& text);

private:
    void enter(State state);

    State m_state = State::Loading;
    QWidget* m_loading;
    QLabel* m_error;
    QLabel* m_empty;
    QWidget* m_content;
    QString m_failureText;
};

} // namespace norvelle
