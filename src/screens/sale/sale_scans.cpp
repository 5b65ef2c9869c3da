#include "screens/sale/sale_scans.h"

#include "screens/sale/key_burst.h"
#include "screens/sale/product_filter.h"

#include <QLineEdit>

#include <utility>

namespace norvelle {

SaleScans::SaleScans(QWidget* screen, QLineEdit* search, const std::vector<LocalProduct>& products)
    : QObject(screen), m_search(search), m_products(products), m_keys(new KeyBurst(screen, search))
{
    connect(m_keys, &KeyBurst::scanned, this, &SaleScans::onScan);
}

void SaleScans::productsReading()
{
    m_state = Products::Reading;
}

void SaleScans::productsRead()
{
    m_state = Products::Read;
    // Each on its own, whatever the field holds now (a person's search, or
    // the first keys of a scan still coming in).
    for (const Scan& scan : std::exchange(m_waiting, {}))
        lookUp(scan, true);
}

void SaleScans::productsFailed()
{
    m_state = Products::Failed;
    if (m_waiting.empty())
        return;
    // Rung up on a later read, they would go into whatever cart is open then.
    QStringList codes;
    for (const Scan& scan : std::exchange(m_waiting, {}))
        codes << scan.code().trimmed();
    Q_EMIT dropped(codes);
}

void SaleScans::onScan(const Scan& scan)
{
    if (scan.code().trimmed().isEmpty())
        return;
    if (!scan.intoSearch)
        Q_EMIT strayed();
    switch (m_state) {
    case Products::Reading:
        // Scanned before the products were read (right after F1): it waits
        // for them rather than being said to match nothing, out of the
        // field, so that the next scan starts afresh there.
        takeOutOfField(scan);
        m_waiting.push_back(scan);
        return;
    case Products::Failed:
        takeOutOfField(scan);
        Q_EMIT dropped({scan.code().trimmed()});
        return;
    case Products::Read:
        lookUp(scan, false);
        return;
    }
}

void SaleScans::lookUp(const Scan& scan, bool waited)
{
    const bool inField = scan.intoSearch && !waited;
    QStringList codes = scan.codes();
    const QString whole = inField ? m_search->text().trimmed() : QString();
    if (!whole.isEmpty() && !codes.contains(whole))
        codes << whole;
    for (const QString& code : codes) {
        const std::vector<const LocalProduct*> matches = barcodeMatches(m_products, code);
        if (matches.size() != 1)
            continue;
        const LocalProduct product = *matches.front();
        if (inField && code == whole)
            m_search->clear();
        else if (inField)
            takeOutOfField(scan);
        Q_EMIT found(product);
        return;
    }

    const QString code = scan.code().trimmed();
    const size_t withTheCode = barcodeMatches(m_products, code).size();
    if (!scan.intoSearch && !waited) {
        // Looked up as if it had gone to the search field, in place of what
        // was being searched: the products show what matches it.
        m_search->setText(code);
        Q_EMIT addedNothing(code, withTheCode, true);
        return;
    }
    // Into a field that held nothing else, it stays as the search it is;
    // after a person's letters or a code that matched nothing, it goes.
    if (inField && !scan.fieldBefore.text.trimmed().isEmpty())
        takeOutOfField(scan);
    Q_EMIT addedNothing(code, withTheCode, inField && m_search->text().trimmed() == code);
}

void SaleScans::takeOutOfField(const Scan& scan)
{
    if (!scan.intoSearch || !scan.standsInField)
        return;
    const FieldState& before = scan.fieldBefore;
    m_search->setText(before.text);
    if (before.selectionStart >= 0 && before.selectionLength > 0)
        m_search->setSelection(before.selectionStart, before.selectionLength);
    else
        m_search->setCursorPosition(before.cursor);
}

} // namespace norvelle
