#pragma once

#include "periods/RuleTracker.h"
#include "periods/SpreadState.h"

#include <cstdint>
#include <optional>
#include <random>
#include <vector>

// Mends the hard rules a placement breaks, the proximity cost left aside:
// a tabu search over Kempe chains. Each step takes a paper whose move may
// mend a broken rule (RuleTracker::mayMend) and moves it, with its chain,
// to the period that leaves the fewest breaches, each student over the
// daily limit weighing more the longer the search is stuck on them. A paper
// may not go back to a period it has just left for a while, unless that
// leaves fewer breaches than ever, so the search walks on across plateaus
// instead of circling. No move takes a paper out of the times it may sit
// in, or puts more candidates in a period than `capacity` allows.
class RuleRepair {
public:
    RuleRepair(SpreadState& state, RuleTracker& rules, std::optional<int> capacity, std::uint64_t seed);

    void step();

private:
    int breakingPaper();

    SpreadState& state;
    RuleTracker& rules;
    std::optional<int> capacity;
    std::mt19937_64 random;
    std::vector<long long> barredUntil; // per paper and period, the step from which it may go there
    std::vector<int> breaking;          // papers that broke a rule when last looked at
    long long steps = 0;
    long long fewest = 0; // the fewest breaches so far
};
