#pragma once

#include <QString>

#include <optional>

namespace norvelle {

// The outcome of recording a sale: on success the invoice number, on failure
// the Arabic text of the refused check or the text of the error that stopped
// the recording.
struct SaleResult {
    bool success = false;
    std::optional<QString> message;
    std::optional<QString> invoiceNumber;

    static SaleResult recorded(QString invoiceNumber) { return {true, std::nullopt, std::move(invoiceNumber)}; }
    static SaleResult failed(QString message) { return {false, std::move(message), std::nullopt}; }

    bool operator==(const SaleResult&) const = default;
};

} // namespace norvelle
