#pragma once

#include "database/tables.h"
#include "screens/sale/scan.h"

#include <QObject>
#include <QStringList>

#include <vector>

class QLineEdit;
class QWidget;

namespace norvelle {

class KeyBurst;

// The barcode reader at the counter: each scan, from its first key to what
// it rang up. A scan's keys never stay in the search field to run on into
// the next scan: one that rings up its product, or waits for the products,
// leaves the field as it was before it; one that rings up nothing stays
// there only where the field held nothing else (the products then show
// what matches it), as a person's search would.
//
// A code is rung whole however its keys were spaced: the scan with its
// leading keys first, then without them (a person's letters just before),
// then the search field's whole text (first keys typed long before).
class SaleScans : public QObject {
    Q_OBJECT
public:
    // products: the screen's list, as it stands at each scan.
    SaleScans(QWidget* screen, QLineEdit* search, const std::vector<LocalProduct>& products);

    KeyBurst* keys() const { return m_keys; }

    // While the products are read, scans wait each on its own, in the
    // order they came; once read, they are looked up in turn; a read that
    // fails drops them (dropped).
    void productsReading();
    void productsRead();
    void productsFailed();

Q_SIGNALS:
    void found(const norvelle::LocalProduct& product);
    // A scan that rang up nothing. shown: the search field shows its code
    // now, and the products what matches it; else it shows nowhere.
    void addedNothing(const QString& code, size_t withTheCode, bool shown);
    // Scans that waited for a read that failed.
    void dropped(const QStringList& codes);
    // A scan typed elsewhere on the screen: the keys belong in the search field.
    void strayed();

private:
    enum class Products { Reading, Read, Failed };

    void onScan(const Scan& scan);
    void lookUp(const Scan& scan, bool waited);
    // The search field as it was before the scan, when its keys stand there.
    void takeOutOfField(const Scan& scan);

    QLineEdit* m_search;
    const std::vector<LocalProduct>& m_products;
    KeyBurst* m_keys;
    Products m_state = Products::Reading;
    std::vector<Scan> m_waiting;
};

} // namespace norvelle
