#pragma once
// A date or time picker: one moment (TDateTime) edited either by its date (combo style, with a
// drop-down calendar) or by its time of day. Date() gives the whole day, Time() the fraction.
#include <QDateTimeEdit>

#include "platform/core/DateTime.h"
#include "platform/ui/Controls.h"

enum TDateTimeKind { dtkDate, dtkTime };

class TDateTimePicker : public TControlT<QDateTimeEdit> {
public:
    TDateTimePicker(QWidget* parent, TDateTimeKind kind);
    TDateTimeKind Kind() const { return kind_; }
    // The moment shown; with dtkDate the time part stays whatever was set last.
    vk::TDateTime DateTime() const;
    void SetDateTime(vk::TDateTime t);
    // The whole days and the fraction of a day of the moment.
    vk::TDateTime Date() const;
    vk::TDateTime Time() const;

private:
    TDateTimeKind kind_;
};
