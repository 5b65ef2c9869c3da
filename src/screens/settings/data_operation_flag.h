#pragma once

#include <QObject>

namespace norvelle {

// Set while a backup, a restore or a clearing runs, for the whole
// application: a settings page opened meanwhile must not start a second one
// over the same rows. Lives on the UI thread.
class DataOperationFlag : public QObject {
    Q_OBJECT
public:
    static DataOperationFlag& instance();

    bool isSet() const { return m_set; }
    // False when an operation already runs; the caller then starts nothing.
    bool trySet();
    void clear();

Q_SIGNALS:
    void changed(bool set);

private:
    bool m_set = false;
};

} // namespace norvelle
