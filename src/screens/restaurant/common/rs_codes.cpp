/*
 * Fixed tables of stored codes and their labels, each built once on first use as a function-local
 * static and returned by reference, so a caller may keep the reference. rsCodeLabel walks a table
 * in order and returns the first matching label, or the code itself when none matches, so a code
 * missing from the table still displays.
 */
#include "screens/restaurant/common/rs_codes.h"

namespace norvelle {

const std::vector<RsCode>& rsWasteReasons()
{
    // The codes are what is stored. Renaming one would make rows already saved with the old code
    // show it raw.
    static const std::vector<RsCode> reasons{
        {QStringLiteral("spoilage"), QStringLiteral("تلف")},
        {QStringLiteral("expired"), QStringLiteral("منتهي الصلاحية")},
        {QStringLiteral("preparation"), QStringLiteral("هدر تحضير")},
        {QStringLiteral("cooking_loss"), QStringLiteral("فاقد طهي")},
        {QStringLiteral("spillage"), QStringLiteral("انسكاب")},
        {QStringLiteral("damaged"), QStringLiteral("تالف")},
        {QStringLiteral("overproduction"), QStringLiteral("إنتاج زائد")},
        {QStringLiteral("unknown"), QStringLiteral("غير معروف")},
        {QStringLiteral("other"), QStringLiteral("أخرى")},
    };
    return reasons;
}

const std::vector<RsCode>& rsExpenseCategories()
{
    static const std::vector<RsCode> categories{
        {QStringLiteral("rent"), QStringLiteral("إيجار")},
        {QStringLiteral("electricity"), QStringLiteral("كهرباء")},
        {QStringLiteral("water"), QStringLiteral("مياه")},
        {QStringLiteral("salaries"), QStringLiteral("رواتب")},
        {QStringLiteral("gas"), QStringLiteral("غاز")},
        {QStringLiteral("delivery"), QStringLiteral("توصيل")},
        {QStringLiteral("maintenance"), QStringLiteral("صيانة")},
        {QStringLiteral("cleaning"), QStringLiteral("نظافة")},
        {QStringLiteral("marketing"), QStringLiteral("تسويق")},
        {QStringLiteral("other"), QStringLiteral("أخرى")},
    };
    return categories;
}

QString rsCodeLabel(const std::vector<RsCode>& codes, const QString& code)
{
    for (const RsCode& entry : codes) {
        if (entry.code == code)
            return entry.label;
    }
    // For example, a code "bonus" absent from the expense table comes back as "bonus".
    return code;
}

} // namespace norvelle
