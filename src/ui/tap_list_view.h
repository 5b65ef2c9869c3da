#pragma once

#include <QListView>
#include <QPersistentModelIndex>

#include <optional>

namespace norvelle {

// A list of items a person taps: cards painted by a delegate, say. A tap is
// a press and a release on the same item, however soon it follows the one
// before it: two quick taps are two taps, never one double-click. The
// current item is tapped with Enter or Space, and a screen reader sees each
// item as a button, named by its text, that its press action taps, in a
// section that holds them all.
//
// The arrows follow the screen: in a grid laid out right to left, Right
// goes to the item on the right (the one before in reading order) and Left
// to the one after. An arrow that can go no further keeps the item and
// says that the list ends there, so that a reader hears it; a reader
// coming to the list by Tab hears the item it lands on.
class TapListView : public QListView {
    Q_OBJECT
public:
    explicit TapListView(QWidget* parent = nullptr);

protected:
    // What a tap does: at is where the pointer was, in the viewport's
    // coordinates; none from the keyboard or a screen reader.
    virtual void tapItem(const QModelIndex& index, std::optional<QPoint> at) = 0;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Moves along the reading order by an arrow at the side of the screen
    // it names; false when the arrow is not one the list reads so.
    bool moveSideways(int key);
    // The arrow goes on along the reading order (Down, or the side the
    // items run to), rather than back.
    bool pointsForward(int key) const;
    void sayEnd(bool forward);

    QPersistentModelIndex m_pressed;
};

} // namespace norvelle
