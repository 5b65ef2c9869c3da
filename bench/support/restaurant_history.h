#pragma once

// A restaurant's history for the stock analytics benchmarks: sales with
// their booked consumption, purchases, waste, transfers, monthly counts of
// every material, expenses and the audit trail, day after day up to one
// last day. Two files of different lengths share their last days row for
// row, so a read of one day can be compared between them.

#include <QByteArray>
#include <QDate>
#include <QString>

namespace norvelle::bench {

struct RestaurantHistory {
    static constexpr int kMaterials = 2'000;
    static constexpr int kProducts = 400;
    static constexpr int kWarehouses = 4;
    static constexpr int kSalesPerDay = 457;  // of 3 lines each: 1 000 000 lines in 730 days
    static constexpr const char* kTenant = "tenant-1";
    static inline const QDate kLastDay{2025, 12, 31};

    QString path;
    int days = 0;
    qint64 saleLines = 0;
    qint64 movements = 0;

    // The default warehouse (where sales consume and counts are taken).
    static QString defaultWarehouse();
};

// Writes the history of the `days` days up to kLastDay into a new file at
// `path` (the schema created by the database itself, with its indexes).
RestaurantHistory writeRestaurantHistory(const QString& path, int days);

// An id shaped like the version 4 UUIDs a till gives its rows, and as
// scattered as theirs (each row lands at a random place in its indexes),
// yet the same for the same kind and number in every file.
QByteArray tillId(char kind, qint64 n);

} // namespace norvelle::bench
