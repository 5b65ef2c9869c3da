#pragma once

#include <QColor>
#include <QIcon>

class QPainter;
class QRectF;

namespace norvelle {

// The small line icons of the screens, drawn with QPainter at whatever size
// they are shown: no image files and no emoji font needed.
enum class IconGlyph {
    PointOfSale,
    Phone,
    Lock,
    SignIn,
    QrScanner,
    Camera,
    Keyboard,
    Close,
    Back,    // points to the start side: right in a right-to-left layout
    Forward, // points to the end side: left in a right-to-left layout
    Edit,    // a pencil
    Delete,  // a bin
    Wifi,
    WifiOff,
    // The status bar and the shift dialogs.
    Person,
    LockOpen,
    SignOut,
    Print,
    Money,
    LockClock,
    // The counter.
    Cart,
    Grid,
    Search,
    Star,
    StarFilled,
    Sweep,
    Card,
    Check,
    CheckCircle,
    Wallet,
    Bank,
    Signal,
    PhoneSetup,
    Category,
    Plus,
    Minus,
    // The dining tables.
    Dining, // a fork and a knife
    Bookmark,
    BookmarkFilled,
    Table,
    // The device link.
    WifiTethering, // a point sending out waves on both sides
    Link,          // two chain links
    // Restaurant stock.
    Calendar,
    Hourglass,
    Eye,     // look at a record's details
    Undo,    // an arrow turning back: a reversing entry
    Refresh, // a circular arrow: read again
    Warning, // a triangle with an exclamation mark
    Save,    // a floppy disk
    Swap,    // two opposite arrows: move between two places
};

// Draws the glyph into the rectangle (kept square, centred) in one colour.
void paintGlyph(QPainter& painter, const QRectF& rect, IconGlyph glyph, const QColor& colour);

// An icon of the glyph in the colour; disabled it takes disabledColour, or
// the colour at half strength when none is given.
QIcon paintedIcon(IconGlyph glyph, const QColor& colour, const QColor& disabledColour = {});

} // namespace norvelle
