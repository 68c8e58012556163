#pragma once

#include "TorontoRoster.h"
#include "periods/Enrolments.h"

#include <QHash>

// A Toronto set as the spread sees it: papers and students numbered in the
// order the roster first names them. No papers when the data is missing.
inline Enrolments torontoEnrolments(const QString& set)
{
    const TorontoRoster roster = TorontoRoster::load(QStringLiteral(PAIKAO_TORONTO), set);
    QHash<QString, int> paperIndex, studentIndex;
    const auto numberOf = [](QHash<QString, int>& numbers, const QString& key) {
        const auto found = numbers.constFind(key);
        return found != numbers.constEnd() ? *found : *numbers.insert(key, int(numbers.size()));
    };
    Enrolments enrolments;
    for (const QString& row : roster.rows) {
        const QStringList fields = row.split(QLatin1Char('|'));
        const int paper = numberOf(paperIndex, fields[1]);
        const int student = numberOf(studentIndex, fields[2]);
        if (student >= int(enrolments.students.size()))
            enrolments.students.resize(student + 1);
        enrolments.students[student].push_back(paper);
    }
    enrolments.papers = int(paperIndex.size());
    return enrolments;
}
