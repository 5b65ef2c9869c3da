#pragma once

class QLayout;
class QWidget;

namespace norvelle {

// A layout that keeps the column in the middle of the space it is given, as
// wide as that space up to maxWidth (however little its content would ask
// for, so wrapped text uses the room there is).
QLayout* centredColumn(QWidget* column, int maxWidth);

} // namespace norvelle
