/*
 * Wraps a QDateTimeEdit as a picker of one vk::TDateTime, shown either as a date with a calendar
 * pop-up or as a time of day, and converts between Qt's local date-time and the platform's encoded
 * value field by field.
 */
#include "platform/ui/DateTimePicker.h"

#include <cmath>

TDateTimePicker::TDateTimePicker(QWidget* parent, TDateTimeKind kind) : TControlT<QDateTimeEdit>(parent), kind_(kind) {
    setCalendarPopup(kind == dtkDate);
    setDisplayFormat(kind == dtkDate ? QStringLiteral("dd.MM.yyyy") : QStringLiteral("HH:mm:ss"));
    setTimeSpec(Qt::LocalTime);
    // The picker starts at the current moment, set through SetDateTime so that the same decoding
    // applies.
    SetDateTime(vk::Now());
}

vk::TDateTime TDateTimePicker::DateTime() const {
    const QDateTime d = dateTime();
    // Milliseconds are passed as 0, so the result holds whole seconds only.
    return vk::EncodeDateTime(d.date().year(), d.date().month(), d.date().day(), d.time().hour(), d.time().minute(),
                              d.time().second(), 0);
}

void TDateTimePicker::SetDateTime(vk::TDateTime t) {
    const vk::DateTimeParts p = vk::DecodeDateTime(t);
    setDateTime(QDateTime(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second)));
}

vk::TDateTime TDateTimePicker::Date() const { return std::trunc(DateTime()); }

vk::TDateTime TDateTimePicker::Time() const {
    const vk::TDateTime t = DateTime();
    // The fraction of the day: for t = 12.25, Date() gives 12 and Time() gives 0.25.
    return t - std::trunc(t);
}
