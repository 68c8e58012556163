/*
 * Stands in for the program's dialogs in tests. Each message or question is appended to boxes
 * instead of being shown, and answers to questions and file choices come from queues the test
 * fills beforehand. A test queues answers, acts, then reads and clears what was said with
 * takeTexts.
 */
#include "RecordingDialogs.h"

QStringList RecordingDialogs::takeTexts()
{
    QStringList texts;
    for (const Box& b : boxes)
        texts.append(b.text);
    boxes.clear();
    return texts;
}

void RecordingDialogs::message(const QString& text)
{
    boxes.append({QStringLiteral("message"), QString(), text});
}

bool RecordingDialogs::confirm(const QString& text)
{
    boxes.append({QStringLiteral("confirm"), QStringLiteral("Confirm"), text});
    // With no queued answer, the question is answered yes.
    return confirmAnswers.isEmpty() ? true : confirmAnswers.takeFirst();
}

bool RecordingDialogs::confirmLong(const QString& text, bool yesByDefault)
{
    // The fourth field records the negation of yesByDefault.
    boxes.append({QStringLiteral("confirm"), QStringLiteral("Confirm"), text, !yesByDefault});
    // A real dialog is shown when showLongQuestions is set, but the question is still recorded.
    if (showLongQuestions)
        return QtDialogs().confirmLong(text, yesByDefault);
    return confirmAnswers.isEmpty() ? true : confirmAnswers.takeFirst();
}

void RecordingDialogs::information(const QString& text, const QString& caption)
{
    boxes.append({QStringLiteral("information"), caption, text});
}

void RecordingDialogs::warning(const QString& text)
{
    boxes.append({QStringLiteral("warning"), QStringLiteral("警告"), text});
}

void RecordingDialogs::error(const QString& text)
{
    boxes.append({QStringLiteral("error"), QString(), text});
}

QString RecordingDialogs::openFileName(const QString&, const QString&)
{
    // With the queue empty, an empty name is returned.
    return openAnswers.isEmpty() ? QString() : openAnswers.takeFirst();
}

QString RecordingDialogs::saveFileName(const QString&, const QString&, const QString&)
{
    return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
}

void RecordingDialogs::openDocument(const QString& path)
{
    openedDocuments.append(path);
}

void RecordingDialogs::pause(int milliseconds)
{
    // No real waiting happens; the time only adds up. duringPause lets a test act while the code
    // under test pauses.
    pausedMilliseconds += milliseconds;
    if (duringPause)
        duringPause();
}

void RecordingDialogs::pauseTakingInput(int milliseconds)
{
    // Pausing while taking input is recorded exactly like a plain pause.
    pause(milliseconds);
}
