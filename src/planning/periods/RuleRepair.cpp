#include "periods/RuleRepair.h"

#include <algorithm>
#include <climits>

namespace {
// How often the list of breaking papers is drawn up afresh, in steps: moves
// make papers break that the old list does not hold.
constexpr long long freshList = 64;
}

RuleRepair::RuleRepair(SpreadState& state, RuleTracker& rules, std::optional<int> capacity, std::uint64_t seed)
    : state(state), rules(rules), capacity(capacity), random(seed),
      barredUntil(state.placement().size() * std::size_t(state.periods()), 0), fewest(rules.hard())
{
}

// A random paper among those whose move may mend a rule; -1 when none may.
int RuleRepair::breakingPaper()
{
    if (steps % freshList == 0)
        breaking.clear();
    for (int round = 0; round < 2; ++round) {
        while (!breaking.empty()) {
            const std::size_t at = random() % breaking.size();
            const int paper = breaking[at];
            if (rules.mayMend(paper))
                return paper;
            breaking[at] = breaking.back();
            breaking.pop_back();
        }
        for (int v = 0; v < int(state.placement().size()); ++v)
            if (rules.mayMend(v))
                breaking.push_back(v);
    }
    return -1;
}

void RuleRepair::step()
{
    const int paper = breakingPaper();
    if (paper < 0)
        return;
    const int from = state.periodOf(paper);
    const std::size_t row = std::size_t(paper) * state.periods();
    int chosen = -1, ties = 0;
    long long least = LLONG_MAX;
    for (int to = 0; to < state.periods(); ++to) {
        if (to == from)
            continue;
        const SpreadState::Chain chain = state.chain(paper, to);
        // A chain that carries a paper out of its times is refused before
        // the costly count of the rest.
        if (!state.fits(chain, capacity) || rules.outsideChange(state.chainMembers(), from, to) > 0)
            continue;
        const RuleTracker::Change change = rules.swap(state.chainMembers(), from, to);
        rules.swap(state.chainMembers(), from, to);
        if (barredUntil[row + to] > steps && rules.hard() + change.hard >= fewest)
            continue;
        if (change.weighted < least) {
            least = change.weighted;
            chosen = to;
            ties = 1;
        } else if (change.weighted == least && random() % ++ties == 0) {
            chosen = to;
        }
    }
    ++steps;
    if (least >= 0)
        rules.raiseWeights(paper);
    if (chosen < 0)
        return;
    const SpreadState::Chain chain = state.chain(paper, chosen);
    rules.swap(state.chainMembers(), from, chosen);
    state.apply(chain);
    // The longer the list of breaches, the longer a paper stays away.
    barredUntil[row + from] = steps + static_cast<long long>(random() % 10) + rules.hard() * 6 / 10;
    fewest = std::min(fewest, rules.hard());
}
