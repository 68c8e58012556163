#include "periods/Spreading.h"
#include "periods/RuleRepair.h"
#include "periods/RuleTracker.h"
#include "periods/SpreadState.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <map>
#include <numeric>
#include <random>
#include <set>

namespace {

// How far the search has come through its budget: by iterations when they
// bound it (so a budget gives the same run every time), else by time. With
// no bound at all the cooling starts again every `unboundedCycle` moves.
// The budget holds two coolings: a quick one, so that a good placement
// comes early, and a long one from the top again over the rest.
class Budget {
public:
    explicit Budget(const SpreadSearch& search)
        : search(search), began(now()),
          quick(search.iterations < 0 && search.milliseconds > 0
                    ? std::min(quickShare, double(quickMilliseconds) / search.milliseconds)
                    : quickShare)
    {
    }

    bool spent(long long iteration) const
    {
        return (search.iterations >= 0 && iteration >= search.iterations)
            || (search.milliseconds >= 0 && now() - began >= std::chrono::milliseconds(search.milliseconds));
    }

    // How far the current cooling has come, 0..1.
    double cooling(long long iteration) const
    {
        const double used = fraction(iteration);
        return used < quick ? used / quick : (used - quick) / (1 - quick);
    }

private:
    static constexpr long long unboundedCycle = 200'000'000;
    // The quick cooling takes a tenth of the budget, at most four seconds.
    static constexpr double quickShare = 0.1;
    static constexpr int quickMilliseconds = 4000;

    double fraction(long long iteration) const
    {
        if (search.iterations > 0)
            return double(iteration) / double(search.iterations);
        if (search.milliseconds > 0)
            return std::min(1.0, double((now() - began).count()) / 1e6 / search.milliseconds);
        return double(iteration % unboundedCycle) / double(unboundedCycle);
    }

    std::chrono::nanoseconds now() const
    {
        if (search.clock == SpreadSearch::Clock::ThreadCpu) {
            timespec spent {};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &spent);
            return std::chrono::seconds(spent.tv_sec) + std::chrono::nanoseconds(spent.tv_nsec);
        }
        return std::chrono::steady_clock::now().time_since_epoch();
    }

    const SpreadSearch& search;
    std::chrono::nanoseconds began;
    double quick; // the share of the budget for the quick cooling
};

// Simulated annealing over Kempe chains (mostly single papers) and period
// exchanges; in each cooling the temperature falls geometrically from `hot`
// to `cold`.
class Annealing {
public:
    Annealing(SpreadState& state, const SpreadSearch& search, RuleTracker* rules)
        : state(state), search(search), rules(rules), random(search.seed),
          anyPaper(0, int(state.placement().size()) - 1), anyOtherPeriod(0, state.periods() - 2)
    {
        const double typical = typicalWorsening();
        hot = typical * 0.2;
        cold = typical * 0.0005;
        temperature = hot;
    }

    void cool(double fraction) { temperature = hot * std::pow(cold / hot, fraction); }

    // One move; while rules are broken it mends them cheaply, once every
    // hard rule is kept no move breaks one again.
    void step()
    {
        const int paper = pickPaper();
        const int from = state.periodOf(paper);
        const int other = otherPeriod(from);
        if (const int mend = mendingPeriod(paper); mend >= 0) {
            const SpreadState::Chain chain = state.chain(paper, mend);
            if (state.fits(chain, search.capacity) && acceptsWithRules(chain.delta, state.chainMembers(), chain.from, chain.other))
                state.apply(chain);
            return;
        }
        if (unit(random) < exchangeShare) {
            const long long delta = state.exchangeDelta(from, other);
            if (!rules) {
                if (accepts(delta))
                    state.exchange(from, other, delta);
                return;
            }
            papersIn.clear();
            for (int v = 0; v < int(state.placement().size()); ++v)
                if (state.periodOf(v) == from || state.periodOf(v) == other)
                    papersIn.push_back(v);
            if (acceptsWithRules(delta, papersIn, from, other))
                state.exchange(from, other, delta);
            return;
        }
        const bool single = unit(random) >= chainShare;
        const SpreadState::Chain chain = state.chain(paper, single ? freePeriod(paper, other) : other);
        if (!state.fits(chain, search.capacity))
            return;
        if (rules ? acceptsWithRules(chain.delta, state.chainMembers(), chain.from, chain.other) : accepts(chain.delta))
            state.apply(chain);
    }

private:
    static constexpr double exchangeShare = 0.01;
    // While rules are broken, a move that breaks k more is taken with
    // probability exp(-k / repairTemperature), whatever it does to the cost:
    // rarely, but often enough to leave a dead end.
    static constexpr double repairTemperature = 0.3;
    // While rules are broken, the papers tried before settling for one
    // whose move can mend none.
    static constexpr int repairTries = 8;
    // Kempe chains cost a walk through the papers of two periods; a single
    // paper's move costs a look-up, so most moves are single.
    static constexpr double chainShare = 0.2;

    // A random period where `paper` meets nobody (other than its own), or
    // `fallback` when there is none.
    int freePeriod(int paper, int fallback)
    {
        const int from = state.periodOf(paper);
        int count = 0;
        for (int p = 0; p < state.periods(); ++p)
            count += p != from && state.meetsNobodyIn(paper, p);
        if (count == 0)
            return fallback;
        int pick = std::uniform_int_distribution<int>(0, count - 1)(random);
        for (int p = 0;; ++p)
            if (p != from && state.meetsNobodyIn(paper, p) && pick-- == 0)
                return p;
    }

    // Any paper; while rules are broken, preferably one whose move may mend
    // one (RuleTracker::mayMend), since moving the others rarely does.
    int pickPaper()
    {
        int paper = anyPaper(random);
        if (rules && rules->hard() > 0)
            for (int tries = 1; tries < repairTries && !rules->mayMend(paper); ++tries)
                paper = anyPaper(random);
        return paper;
    }

    // While rules are broken, a period that mends a rule of `paper`: one it
    // may take when it sits where it may not, its partner's when they should
    // sit together; -1 when there is none to mend. A random period would
    // seldom be the one.
    int mendingPeriod(int paper)
    {
        if (!rules || rules->hard() == 0)
            return -1;
        const SpreadRules& given = *search.rules;
        const int from = state.periodOf(paper);
        if (!mayTake(given.allowed, paper, from)) {
            const std::vector<char>& row = given.allowed[paper];
            const int count = int(std::count(row.begin(), row.end(), 1));
            if (count == 0)
                return -1;
            int pick = std::uniform_int_distribution<int>(0, count - 1)(random);
            for (int p = 0;; ++p)
                if (row[p] && pick-- == 0)
                    return p;
        }
        for (const auto& [a, b] : given.together)
            if ((a == paper || b == paper) && state.periodOf(a) != state.periodOf(b))
                return state.periodOf(a == paper ? b : a);
        return -1;
    }

    int otherPeriod(int from)
    {
        const int other = anyOtherPeriod(random);
        return other >= from ? other + 1 : other;
    }

    bool accepts(long long delta)
    {
        return delta <= 0 || unit(random) < std::exp(-double(delta) / temperature);
    }

    bool takes(long long delta, long long hardChange, bool kept)
    {
        // Before every rule is kept the cost is worth nothing: the search
        // wanders freely among placements that break as many.
        if (hardChange == 0)
            return !kept || accepts(delta);
        if (hardChange < 0)
            return true;
        return !kept && unit(random) < std::exp(-double(hardChange) / repairTemperature);
    }

    // The rules' account follows the move at once and goes back when the
    // move is not taken. Once every hard rule is kept no move may break
    // one again; before that, the search only mends them.
    bool acceptsWithRules(long long delta, const std::vector<int>& papers, int a, int b)
    {
        // A paper that sits where it may stays there: papers fixed to a
        // time would otherwise be pushed out by chains mending the limits
        // and seldom find their way back.
        if (rules->outsideChange(papers, a, b) > 0)
            return false;
        const bool kept = rules->hard() == 0;
        const RuleTracker::Change change = rules->swap(papers, a, b);
        if (takes(delta + change.soft, change.hard, kept))
            return true;
        rules->swap(papers, a, b);
        return false;
    }

    // The mean worsening of random moves from the start, which sets the
    // scale of the temperature.
    double typicalWorsening()
    {
        long long sum = 0, count = 0;
        for (int i = 0; i < 1000; ++i) {
            const int paper = anyPaper(random);
            const long long delta = state.chain(paper, otherPeriod(state.periodOf(paper))).delta;
            if (delta > 0) {
                sum += delta;
                ++count;
            }
        }
        return count > 0 ? double(sum) / double(count) : 1.0;
    }

    SpreadState& state;
    const SpreadSearch& search;
    RuleTracker* rules;
    std::vector<int> papersIn;
    std::mt19937_64 random;
    std::uniform_int_distribution<int> anyPaper;
    std::uniform_int_distribution<int> anyOtherPeriod;
    std::uniform_real_distribution<double> unit { 0.0, 1.0 };
    double hot = 1, cold = 1, temperature = 1;
};
} // namespace

double proximityCost(const Enrolments& enrolments, const Colouring& periods, const PeriodLayout& layout)
{
    if (enrolments.students.empty())
        return 0;
    long long sum = 0;
    for (const std::vector<int>& papers : enrolments.students)
        for (std::size_t i = 0; i < papers.size(); ++i)
            for (std::size_t j = i + 1; j < papers.size(); ++j)
                sum += proximityWeight(layout.position[periods[papers[i]]] - layout.position[periods[papers[j]]]);
    return double(sum) / double(enrolments.students.size());
}

SpreadCounts spreadCounts(const Enrolments& enrolments, const Colouring& periods, const PeriodLayout& layout)
{
    SpreadCounts counts;
    counts.cost = proximityCost(enrolments, periods, layout);
    for (const std::vector<int>& papers : enrolments.students) {
        std::map<int, std::vector<int>> positionsByDay;
        for (const int paper : papers)
            positionsByDay[layout.day[periods[paper]]].push_back(layout.position[periods[paper]]);
        bool inARow = false, two = false, three = false;
        for (auto& [day, positions] : positionsByDay) {
            std::sort(positions.begin(), positions.end());
            two = two || positions.size() >= 2;
            three = three || positions.size() >= 3;
            for (std::size_t i = 1; i < positions.size(); ++i)
                inARow = inARow || positions[i] - positions[i - 1] == 1;
        }
        counts.twoInARow += inARow;
        counts.twoOnOneDay += two;
        counts.threeOnOneDay += three;
    }
    return counts;
}

ConflictGraph conflictGraphOf(const Enrolments& enrolments)
{
    const WeightedGraph weighted(enrolments);
    ConflictGraph graph(enrolments.papers);
    for (int v = 0; v < enrolments.papers; ++v)
        graph[v].assign(weighted.to.begin() + weighted.start[v], weighted.to.begin() + weighted.start[v + 1]);
    return graph;
}

namespace {

// The papers bound to sit together, each to the first of its group.
std::vector<int> togetherGroups(int papers, const std::vector<std::pair<int, int>>& together)
{
    std::vector<int> group(papers);
    std::iota(group.begin(), group.end(), 0);
    const auto root = [&](int v) {
        while (group[v] != v)
            v = group[v] = group[group[v]];
        return v;
    };
    for (const auto& [a, b] : together)
        group[std::max(root(a), root(b))] = std::min(root(a), root(b));
    for (int v = 0; v < papers; ++v)
        group[v] = root(v);
    return group;
}

// A clash-free start that keeps every fixed time and has the papers bound
// together in one period, coloured afresh with each group as one paper,
// when the given start breaks either and one is found within the periods
// and the capacity; else the given start. The search seldom mends these
// itself: with many papers fixed, nearly every chain that would bring one
// home carries another out of its time.
Colouring startWithinRules(const Enrolments& enrolments, const WeightedGraph& graph, const Colouring& start,
                           int periods, const SpreadSearch& search)
{
    const SpreadRules& rules = *search.rules;
    const int papers = enrolments.papers;
    bool broken = false;
    for (int v = 0; v < papers; ++v)
        broken = broken || !mayTake(rules.allowed, v, start[v]);
    for (const auto& [a, b] : rules.together)
        broken = broken || start[a] != start[b];
    if (!broken)
        return start;

    const std::vector<int> group = togetherGroups(papers, rules.together);
    std::vector<int> index(papers, -1);
    int groups = 0;
    for (int v = 0; v < papers; ++v)
        if (group[v] == v)
            index[v] = groups++;
    std::vector<std::set<int>> meets(groups);
    AllowedColours allowed(groups);
    for (int v = 0; v < papers; ++v) {
        const int g = index[group[v]];
        for (int e = graph.start[v]; e < graph.start[v + 1]; ++e) {
            const int h = index[group[graph.to[e]]];
            if (h == g)
                return start; // papers bound together share a student: no start keeps that
            meets[g].insert(h);
        }
        if (v < int(rules.allowed.size()) && !rules.allowed[v].empty()) {
            if (allowed[g].empty())
                allowed[g].assign(periods, 1);
            for (int p = 0; p < periods; ++p)
                allowed[g][p] = allowed[g][p] && rules.allowed[v][p];
        }
    }
    ConflictGraph contracted(groups);
    for (int g = 0; g < groups; ++g)
        contracted[g].assign(meets[g].begin(), meets[g].end());
    // A few hundred moves a paper: a start that cannot be found soon is not
    // worth the search's time.
    const Colouring coloured = colouringWithin(contracted, periods, allowed, 200LL * groups, search.seed);
    if (coloured.empty())
        return start;
    Colouring within(papers);
    std::vector<long long> load(periods, 0);
    for (int v = 0; v < papers; ++v) {
        within[v] = coloured[index[group[v]]];
        load[within[v]] += graph.size[v];
    }
    if (search.capacity && *std::max_element(load.begin(), load.end()) > *search.capacity)
        return start;
    return within;
}

} // namespace

Colouring spreadPapers(const Enrolments& enrolments, const Colouring& given, const PeriodLayout& layout,
                       const SpreadSearch& search)
{
    if (enrolments.papers == 0 || layout.position.size() < 2)
        return given;
    // The time given holds the fresh start too.
    const Budget budget(search);
    const WeightedGraph graph(enrolments);
    const Colouring start = search.rules ? startWithinRules(enrolments, graph, given, int(layout.position.size()), search)
                                         : given;
    SpreadState state(graph, start, layout, search.rules ? search.rules->together : std::vector<std::pair<int, int>> {});
    std::optional<RuleTracker> rules;
    std::optional<RuleRepair> repair;
    if (search.rules) {
        rules.emplace(*search.rules, enrolments, start, layout);
        repair.emplace(state, *rules, search.capacity, search.seed);
    }
    Annealing annealing(state, search, rules ? &*rules : nullptr);
    // While rules are broken, the annealing's cheap mending moves do most of
    // the work; a tabu step, which weighs every period, now and then leads
    // the search out of the dead ends they leave.
    constexpr long long tabuEvery = 64;

    // The best placement so far: the fewest hard breaches, then the lowest cost.
    const auto hard = [&] { return rules ? rules->hard() : 0; };
    const auto value = [&] { return state.total() + (rules ? rules->soft() : 0); };
    Colouring best = state.placement();
    long long bestHard = hard(), bestTotal = value();
    const double students = double(std::max<std::size_t>(1, enrolments.students.size()));
    const auto keepIfBetter = [&] {
        if (hard() > bestHard || (hard() == bestHard && value() >= bestTotal))
            return;
        bestHard = hard();
        bestTotal = value();
        best = state.placement();
        if (search.improved && bestHard == 0)
            search.improved(double(bestTotal) / students);
    };
    if (search.improved && bestHard == 0)
        search.improved(double(bestTotal) / students);

    for (long long iteration = 0;; ++iteration) {
        if ((iteration & 1023) == 0) {
            keepIfBetter();
            if (budget.spent(iteration) || (search.cancelled && search.cancelled()))
                break;
            annealing.cool(budget.cooling(iteration));
        }
        if (hard() > 0 && iteration % tabuEvery == 0)
            repair->step();
        else
            annealing.step();
    }
    keepIfBetter();
    return best;
}
