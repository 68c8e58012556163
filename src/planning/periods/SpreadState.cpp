/*
 * Builds the weighted conflict graph from enrolments and keeps the annealing's working placement
 * with incremental accounts: per-period load, the K x K shared-student matrix, and each paper's
 * penalty and neighbour count per period. move is the single place that updates those accounts,
 * and it leaves total_ alone; apply and exchange move papers through it and then add the delta
 * already computed. chain() only measures a Kempe chain and leaves its papers in `members`, so
 * apply must follow the chain() call it belongs to.
 */
#include "periods/SpreadState.h"

#include <algorithm>
#include <map>

WeightedGraph::WeightedGraph(const Enrolments& enrolments)
    : size(enrolments.papers, 0)
{
    // Counts per ordered pair of papers: a student sitting papers 2 and 5 adds 1 to pairs[2][5]
    // and to pairs[5][2].
    std::vector<std::map<int, int>> pairs(enrolments.papers);
    for (const std::vector<int>& papers : enrolments.students)
        for (std::size_t i = 0; i < papers.size(); ++i) {
            ++size[papers[i]];
            for (std::size_t j = i + 1; j < papers.size(); ++j) {
                ++pairs[papers[i]][papers[j]];
                ++pairs[papers[j]][papers[i]];
            }
        }
    // Flat rows: start ends with one more entry than there are papers, so start[v + 1] is always
    // valid.
    start.push_back(0);
    for (const auto& row : pairs) {
        // The map yields neighbours in ascending order, so each row of `to` is sorted.
        for (const auto& [other, count] : row) {
            to.push_back(other);
            shared.push_back(count);
        }
        start.push_back(int(to.size()));
    }
}

SpreadState::SpreadState(const WeightedGraph& graph, const Colouring& start, const PeriodLayout& layout,
                         const std::vector<std::pair<int, int>>& together)
    : graph(graph), periodCount(int(layout.position.size())), position(layout.position), placement_(start),
      load_(periodCount, 0), between(std::size_t(periodCount) * periodCount, 0),
      penalty_(start.size() * periodCount, 0), neighbours_(start.size() * periodCount, 0), partners(start.size()),
      inChain(start.size(), 0)
{
    // Stored both ways so a chain finds partners from either end.
    for (const auto& [a, b] : together) {
        partners[a].push_back(b);
        partners[b].push_back(a);
    }
    // Periods by position, with `proximityReach` empty positions either side.
    const int last = *std::max_element(position.begin(), position.end());
    // A counting sort of periods by position, shifted by proximityReach + 1; the padding lets
    // addPenalty look proximityReach either side without range checks. With proximityReach 5 and
    // last position 3 the array has 15 entries.
    firstAt.assign(last + 2 + 2 * proximityReach, 0);
    for (int p = 0; p < periodCount; ++p)
        ++firstAt[position[p] + proximityReach + 1];
    for (std::size_t at = 1; at < firstAt.size(); ++at)
        firstAt[at] += firstAt[at - 1];
    periodsAt.resize(periodCount);
    // Each bucket's next free slot, starting at its first.
    std::vector<int> filled(firstAt.begin(), firstAt.end() - 1);
    for (int p = 0; p < periodCount; ++p)
        periodsAt[filled[position[p] + proximityReach]++] = p;
    for (int v = 0; v < int(placement_.size()); ++v) {
        const int p = placement_[v];
        // Load counts candidates, the paper's students, not papers.
        load_[p] += graph.size[v];
        for (int e = graph.start[v]; e < graph.start[v + 1]; ++e) {
            const int w = graph.to[e];
            between[std::size_t(p) * periodCount + placement_[w]] += graph.shared[e];
            // Each edge is met from both ends; v < w adds it to the total once, while `between`
            // takes both orders.
            if (v < w)
                total_ += graph.shared[e] * weight(p, placement_[w]);
        }
        for (int e = graph.start[v]; e < graph.start[v + 1]; ++e) {
            ++neighbours_[index(graph.to[e], p)];
            // The paper sitting in p weighs on the neighbour's row for every period near p.
            addPenalty(&penalty_[index(graph.to[e], 0)], p, graph.shared[e]);
        }
    }
}

int SpreadState::weight(int a, int b) const
{
    return proximityWeight(position[a] - position[b]);
}

// Adds `weighted` times the weight of each distance to the penalties of
// the periods near `period` in a paper's row.
void SpreadState::addPenalty(int* row, int period, int weighted)
{
    // Starts at d = 1: periods at the same position weigh nothing on each other.
    const int here = position[period] + proximityReach;
    for (int d = 1; d <= proximityReach; ++d) {
        const int change = weighted * proximityWeights[d];
        for (const int at : { here - d, here + d })
            for (int i = firstAt[at]; i < firstAt[at + 1]; ++i)
                row[periodsAt[i]] += change;
    }
}

void SpreadState::move(int paper, int next)
{
    const int now = placement_[paper];
    // Every neighbour's counts and penalty row are moved from `now` to `next`, and `between` in
    // both orders, keeping the matrix symmetric.
    for (int e = graph.start[paper]; e < graph.start[paper + 1]; ++e) {
        const int w = graph.to[e];
        const int shared = graph.shared[e];
        --neighbours_[index(w, now)];
        ++neighbours_[index(w, next)];
        int* row = &penalty_[index(w, 0)];
        addPenalty(row, now, -shared);
        addPenalty(row, next, shared);
        const int there = placement_[w];
        between[std::size_t(now) * periodCount + there] -= shared;
        between[std::size_t(there) * periodCount + now] -= shared;
        between[std::size_t(next) * periodCount + there] += shared;
        between[std::size_t(there) * periodCount + next] += shared;
    }
    load_[now] -= graph.size[paper];
    load_[next] += graph.size[paper];
    placement_[paper] = next;
}

SpreadState::Chain SpreadState::chain(int paper, int other)
{
    Chain found;
    found.from = placement_[paper];
    found.other = other;
    members.assign(1, paper);
    // Without partners and with no neighbour in `other`, the chain is the paper alone, and its
    // delta is a plain look-up.
    if (partners[paper].empty() && meetsNobodyIn(paper, other)) {
        found.delta = penalty(paper, other) - penalty(paper, found.from);
        found.toOther = graph.size[paper];
        return found;
    }
    // Each member's penalties count its partners in the chain as if they
    // stayed; they change sides too, so each shared student keeps the
    // distance between the two periods: add that back.
    long long sharedWithin = 0;
    inChain[paper] = 1;
    const auto join = [&](int w) {
        if (!inChain[w]) {
            inChain[w] = 1;
            members.push_back(w);
        }
    };
    // members grows as the loop runs, so it walks the chain breadth first.
    for (std::size_t i = 0; i < members.size(); ++i) {
        const int u = members[i];
        const int now = placement_[u];
        // Each member swaps sides between `from` and `other`.
        const int next = now == found.from ? other : found.from;
        found.delta += penalty(u, next) - penalty(u, now);
        (now == found.from ? found.toOther : found.toFrom) += graph.size[u];
        // A partner elsewhere stays: the move may be what brings them together.
        for (const int w : partners[u])
            if (placement_[w] == now)
                join(w);
        for (int e = graph.start[u]; e < graph.start[u + 1]; ++e) {
            const int w = graph.to[e];
            // Neighbours in any third period stay put and are not affected.
            if (placement_[w] != found.from && placement_[w] != other)
                continue;
            // Each edge inside the chain is met from both its ends, matching the two penalty terms
            // that counted its endpoint as staying.
            sharedWithin += graph.shared[e];
            join(w);
        }
    }
    // Clears the scratch flags so the next call starts from all zero.
    for (const int u : members)
        inChain[u] = 0;
    found.delta += sharedWithin * weight(found.from, other);
    return found;
}

bool SpreadState::fits(const Chain& chain, const std::optional<int>& capacity) const
{
    if (!capacity)
        return true;
    // gain is the net number of candidates coming into `from`: with toFrom 30 and toOther 50 it is
    // -20, so only `other` grows and only it is checked.
    const long long gain = chain.toFrom - chain.toOther;
    const long long from = load(chain.from) + gain;
    const long long other = load(chain.other) - gain;
    return (from <= *capacity || gain <= 0) && (other <= *capacity || gain >= 0);
}

void SpreadState::apply(const Chain& chain)
{
    // Uses the members left by the last chain() call.
    for (const int u : members)
        move(u, placement_[u] == chain.from ? chain.other : chain.from);
    total_ += chain.delta;
}

long long SpreadState::exchangeDelta(int a, int b) const
{
    long long delta = 0;
    // After the exchange, students shared by a and q sit at b's distance from q, and those shared
    // by b and q at a's. Students shared by a and b keep their distance, hence the skip.
    for (int q = 0; q < periodCount; ++q) {
        if (q == a || q == b)
            continue;
        const long long change = weight(b, q) - weight(a, q);
        delta += (between[std::size_t(a) * periodCount + q] - between[std::size_t(b) * periodCount + q]) * change;
    }
    return delta;
}

void SpreadState::exchange(int a, int b, long long delta)
{
    // Collects the papers first so that the moves do not change which papers are found.
    members.clear();
    for (int v = 0; v < int(placement_.size()); ++v)
        if (placement_[v] == a || placement_[v] == b)
            members.push_back(v);
    for (const int v : members)
        move(v, placement_[v] == a ? b : a);
    total_ += delta;
}
