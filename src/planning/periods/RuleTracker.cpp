/*
 * Keeps running counts of hard-rule breaches and of a soft lateness cost for a placement of papers
 * in periods, so a search can price a move without recounting everything. The constructor indexes
 * the pair rules and students of each paper and counts each student's papers per day. swap
 * exchanges a set of papers between periods a and b, updating slot, the day counts and both
 * totals, and returns the change. Calling swap again with the same papers and periods restores
 * slot, the counts and the totals, which is how a move can be priced and then undone. mayMend and
 * raiseWeights read the same state.
 */
#include "periods/RuleTracker.h"

#include <algorithm>

// Pair rules are numbered together, then apart, then after.
long long RuleTracker::pairBreach(int rule) const
{
    // Returns 1 for a breach and 0 otherwise; rule indexes follow the constructor's numbering.
    const std::size_t r = std::size_t(rule);
    if (r < rules.together.size()) {
        const auto& [a, b] = rules.together[r];
        return slot[a] != slot[b];
    }
    if (r < rules.together.size() + rules.apartDays.size()) {
        const auto& [a, b] = rules.apartDays[r - rules.together.size()];
        return layout.day[slot[a]] == layout.day[slot[b]];
    }
    const auto& [a, b] = rules.after[r - rules.together.size() - rules.apartDays.size()];
    // An after rule is broken when b's position is not later than a's.
    return layout.position[slot[b]] <= layout.position[slot[a]];
}

RuleTracker::RuleTracker(const SpreadRules& rules, const Enrolments& enrolments, const Colouring& start,
                         const PeriodLayout& layout)
    : rules(rules), layout(layout), slot(start), studentsOf(start.size()), pairsOf(start.size())
{
    // Days are taken as numbered 0 to the largest day in the layout.
    dayCount = layout.day.empty() ? 0 : *std::max_element(layout.day.begin(), layout.day.end()) + 1;
    // Per-student day counts are kept only when a daily limit or a run limit exists.
    perStudent = rules.dailyLimit > 0 || !rules.runLimits.empty();
    int rule = 0;
    for (const auto* list : {&rules.together, &rules.apartDays, &rules.after})
        for (const auto& [a, b] : *list) {
            pairsOf[a].push_back(rule);
            pairsOf[b].push_back(rule);
            ++rule;
        }
    // seen holds a stamp per rule, so a rule touched by two moving papers is counted once per
    // pass.
    seen.assign(rule, -1);
    pinned.assign(start.size(), 0);
    // A pinned paper has exactly one entry equal to 1 in its allowed list.
    for (std::size_t v = 0; v < rules.allowed.size() && v < start.size(); ++v)
        pinned[v] = std::count(rules.allowed[v].begin(), rules.allowed[v].end(), 1) == 1;
    if (perStudent) {
        perDay.assign(enrolments.students.size() * dayCount, 0);
        weight.assign(perDay.size(), 1);
        for (std::size_t s = 0; s < enrolments.students.size(); ++s)
            for (const int v : enrolments.students[s]) {
                studentsOf[v].push_back(int(s));
                ++perDay[s * dayCount + layout.day[start[v]]];
            }
    }
    // The totals are counted in full once here; after that, swap keeps them up to date.
    const RuleBreaches breaches = ruleBreaches(rules, enrolments, start, layout);
    hard_ = breaches.hard();
    soft_ = lateness(rules, start, layout);
}

// How far the runs that hold `day` are over their limits, all limits together.
long long RuleTracker::runsOver(int student, int day) const
{
    const int* days = &perDay[std::size_t(student) * dayCount];
    long long over = 0;
    for (const SpreadRules::RunLimit& run : rules.runLimits) {
        const int runs = runCount(dayCount, run.days);
        // Only windows of run.days consecutive days that contain day are visited, with starts
        // capped at runs minus 1; for run.days 3 and day 4, starts run from 2 to 4 at most.
        for (int first = std::max(0, day - run.days + 1); first <= std::min(day, runs - 1); ++first) {
            long long n = 0;
            for (int d = first; d < std::min(dayCount, first + run.days); ++d)
                n += days[d];
            over += overLimit(n, run.most);
        }
    }
    return over;
}

void RuleTracker::changeDay(int student, int day, int by, Change& change)
{
    const std::size_t at = std::size_t(student) * dayCount + day;
    int& n = perDay[at];
    const bool anyRuns = !rules.runLimits.empty();
    // Run overage is measured before and after the count changes, so the difference is this step's
    // effect.
    const long long runsBefore = anyRuns ? runsOver(student, day) : 0;
    const long long daily = overLimit(n + by, rules.dailyLimit) - overLimit(n, rules.dailyLimit);
    n += by;
    const long long runs = anyRuns ? runsOver(student, day) - runsBefore : 0;
    change.hard += daily + runs;
    // Only the daily overage is weighted; run overage counts plainly.
    change.weighted += daily * weight[at] + runs;
}

long long RuleTracker::outsideChange(const std::vector<int>& papers, int a, int b) const
{
    long long change = 0;
    for (const int v : papers) {
        const int from = slot[v];
        // A paper leaving an allowed period for one it may not take adds 1; the reverse subtracts
        // 1.
        change += int(mayTake(rules.allowed, v, from)) - int(mayTake(rules.allowed, v, from == a ? b : a));
    }
    return change;
}

RuleTracker::Change RuleTracker::swap(const std::vector<int>& papers, int a, int b)
{
    Change change;
    // Measured before slot changes, because it reads each paper's current period.
    const long long outside = outsideChange(papers, a, b);
    ++swaps;
    // Breaches of touched rules are subtracted before the move and added back after it, giving the
    // net change.
    for (const int v : papers)
        for (const int rule : pairsOf[v])
            if (seen[rule] != swaps) {
                seen[rule] = swaps;
                change.hard -= pairBreach(rule);
                change.weighted -= pairBreach(rule);
            }
    for (const int v : papers) {
        const int from = slot[v];
        const int to = from == a ? b : a;
        // Papers beyond the end of lateCost carry no lateness cost.
        if (v < int(rules.lateCost.size()))
            change.soft += rules.lateCost[v] * (layout.day[to] - layout.day[from]);
        // Day counts change only for papers that move to another day.
        if (perStudent && layout.day[to] != layout.day[from])
            for (const int s : studentsOf[v]) {
                changeDay(s, layout.day[from], -1, change);
                changeDay(s, layout.day[to], +1, change);
            }
        slot[v] = to;
    }
    ++swaps;
    for (const int v : papers)
        for (const int rule : pairsOf[v])
            if (seen[rule] != swaps) {
                seen[rule] = swaps;
                change.hard += pairBreach(rule);
                change.weighted += pairBreach(rule);
            }
    change.hard += outside;
    change.weighted += outside;
    hard_ += change.hard;
    soft_ += change.soft;
    return change;
}

bool RuleTracker::mayMend(int paper) const
{
    // A paper outside its allowed periods can always mend by moving, even when it is pinned.
    if (!mayTake(rules.allowed, paper, slot[paper]))
        return true;
    // A pinned paper already in its one allowed period is never offered.
    if (pinned[paper])
        return false;
    for (const int rule : pairsOf[paper])
        if (pairBreach(rule))
            return true;
    if (!perStudent)
        return false;
    const int day = layout.day[slot[paper]];
    for (const int s : studentsOf[paper])
        if (overLimit(perDay[std::size_t(s) * dayCount + day], rules.dailyLimit) > 0
            || runsOver(s, day) > 0)
            return true;
    return false;
}

void RuleTracker::raiseWeights(int paper)
{
    if (!perStudent)
        return;
    const int day = layout.day[slot[paper]];
    for (const int s : studentsOf[paper]) {
        const std::size_t at = std::size_t(s) * dayCount + day;
        // Weights rise only on days over the daily limit; run breaches are never weighted.
        if (overLimit(perDay[at], rules.dailyLimit) > 0)
            ++weight[at];
    }
}
