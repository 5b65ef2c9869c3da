#pragma once

#include <QString>

#include <vector>

namespace norvelle {

// A stored code and the label every page shows for it.
struct RsCode {
    QString code;
    QString label;
};

// Why stock was thrown away, in the order the choice lists offer them.
const std::vector<RsCode>& rsWasteReasons();
// What an expense of the restaurant was for, in the order the choice lists offer them.
const std::vector<RsCode>& rsExpenseCategories();
// The label of a stored code; a code that is not in the list shows as itself.
QString rsCodeLabel(const std::vector<RsCode>& codes, const QString& code);

} // namespace norvelle
