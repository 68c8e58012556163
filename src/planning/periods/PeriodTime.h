#pragma once

#include <QString>
#include <QStringList>

class DataModule;

// What storing a period's time did, or why it did nothing.
struct PeriodTimeStore {
    QString refusal;          // the clerk's warning when nothing was written; empty when stored
    QStringList roomsCleared; // "试卷 3（教室 R1）": papers of the period whose room has no seats for them at the new time
    int dutiesDropped = 0;    // duties its invigilator cannot take at the new time, or in two rooms at once

    // What the clerk is told after the time was stored.
    QString doneText() const;
};

// The period window's "修改": gives `period` the exam time `time` as typed,
// in one transaction. Refused, writing nothing, when a student would sit two
// papers at once (sameTimeClash) or a hard rule breaks (ruleBrokenByTime).
// Otherwise the time is stored and, as a hand period change treats a full
// room, each paper of the period (the last placed first) whose room no
// longer seats it beside every period sat at the same time loses the room;
// then the duties that break a rule at the new time go (dropBrokenDuties).
PeriodTimeStore storePeriodTime(DataModule& dm, const QString& period, const QString& time);
