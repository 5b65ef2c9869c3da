#pragma once

#include "link/message_codec.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace link_test {

using namespace norvelle::link;

inline QDateTime at(int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2025, 3, 1), QTime(hour, minute, second), Qt::LocalTime);
}

// "The reader's current time" in every decode of these tests.
inline QDateTime readerNow()
{
    return at(23, 59, 59);
}

// The message a line decodes to; a failed test when it is refused.
inline Message decoded(const QString& line)
{
    const Decoded result = decodeLine(line, readerNow());
    if (const auto* message = std::get_if<Message>(&result))
        return *message;
    const DecodeError& error = std::get<DecodeError>(result);
    ADD_FAILURE() << "refused: " << line.toStdString() << " type " << error.type.toStdString() << " field "
                  << (error.field ? error.field->field.toStdString() : "-");
    return Message{};
}

inline DecodeError refusal(const QString& line)
{
    const Decoded result = decodeLine(line, readerNow());
    if (const auto* error = std::get_if<DecodeError>(&result))
        return *error;
    ADD_FAILURE() << "decoded: " << line.toStdString();
    return DecodeError{};
}

// A message as its wire text, for failure output.
inline std::string text(const Message& message)
{
    return encodeJson(message).dump();
}

} // namespace link_test
