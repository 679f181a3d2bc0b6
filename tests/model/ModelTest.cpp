#include "BoardDriver.h"
#include "ShowModel.h"

#include <QImage>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <optional>

// Random sequences of everything a host or a user can do to a board, done to
// a real board and to the reference model alike. After every step, and after
// every single tick, the events and the state must agree and the invariants
// hold. A failing sequence is shrunk by deleting steps while it still fails.

namespace {

struct TFailure
{
    size_t Step = 0;
    std::string What;
};

std::string Join(const std::vector<std::string>& records)
{
    std::string text;
    for (const std::string& record : records)
        text += "\n    " + record;
    return records.empty() ? "\n    (none)" : text;
}

// The nine pixels of every cell of the drawn dot column.
std::string CheckDrawnColumn(const QImage& picture, const TDrawnColumn& drawn)
{
    std::string wrong;
    for (size_t row = 0; row < drawn.Lit.size(); ++row) {
        const TColor square = drawn.Lit[row] ? drawn.LightColor : drawn.DarkColor;
        const TColor back = drawn.BackColor;
        const TColor expected[9] = {back, back, back, back, square, square, back, square, drawn.DarkColor};
        for (int pixel = 0; pixel < 9; ++pixel) {
            const int x = drawn.X + pixel % 3;
            const int y = 3 * static_cast<int>(row) + pixel / 3;
            if (QRgbToColor(picture.pixel(x, y)) != expected[pixel]) {
                wrong += " " + std::to_string(row) + (drawn.Lit[row] ? " (lit)" : " (unlit)");
                break;
            }
        }
    }
    return wrong.empty() ? wrong : "the dot column drawn at the right edge is not as the model drew it in rows" + wrong + "\n";
}

// Every pixel column but the right-most dot column moved 3 pixels to the left.
std::string CheckScrolled(const QImage& before, const QImage& after)
{
    if (before.size() != after.size())
        return "the board picture changed its size in a tick\n";
    const size_t bytes = (after.width() - 3) * sizeof(QRgb);
    for (int y = 0; y < after.height(); ++y)
        if (std::memcmp(after.constScanLine(y), before.constScanLine(y) + 3 * sizeof(QRgb), bytes) != 0)
            return "the board picture did not scroll one dot column to the left\n";
    return {};
}

std::string Compare(TBoardDriver& board, const TShowModel& model, bool boardThrew, bool modelThrew,
                    const QImage& before)
{
    std::string what;
    if (board.Events() != model.Events())
        what += "events of the board:" + Join(board.Events()) + "\n  of the model:" + Join(model.Events()) + "\n";
    if (boardThrew != modelThrew)
        what += boardThrew ? "the board threw, the model did not\n" : "the model threw, the board did not\n";
    const TShowState state = board.State();
    what += Differences(state, model.State());
    what += BrokenInvariants(state);
    if (model.PaintedLast()
        && (state.PictureWidth != state.ControlWidth || state.ControlWidth % 3 != 0 || state.ControlWidth < 3
            || state.ControlHeight != 3 * state.ShowFontH))
        what += "after a paint the control is not a whole number of dot columns and rows, or the picture differs\n";
    if (model.GlyphCurrent() && state.GlyphHeight != state.ShowFontH)
        what += "after a line feed the glyph picture does not have ShowFontH rows\n";

    const QImage after = board.Board().BoardPicture().Image();
    if (model.Drawn()) {
        if (!model.PictureRebuilt())
            what += CheckScrolled(before, after);
        what += CheckDrawnColumn(after, *model.Drawn());
    } else if (!model.PictureRebuilt() && after != before) {
        what += "the board picture changed although nothing was drawn\n";
    }
    return what;
}

// What the passing sequences exercised.
struct TTotals
{
    int64_t Steps = 0;
    int64_t Ticks = 0;
    int64_t Events = 0;
    int64_t TickErrors = 0;
};

std::optional<TFailure> RunSequence(const std::vector<TStep>& steps, TTotals* totals = nullptr)
{
    TTotals done;
    TBoardDriver board;
    TShowModel model(board.Board().Font());
    // Showing the board's window painted it once.
    TAction firstPaint;
    firstPaint.Kind = TActionKind::Paint;
    model.Apply(firstPaint);
    if (const std::string what = Differences(board.State(), model.State()); !what.empty())
        return TFailure{0, "before the first step:\n" + what};
    for (size_t index = 0; index < steps.size(); ++index) {
        const TStep& step = steps[index];
        if (step.Armed) {
            board.Arm(step.ArmedOn, step.Action);
            model.Arm(step.ArmedOn, step.Action);
            continue;
        }
        const TAction& action = step.Action;
        const int64_t times = action.Kind == TActionKind::Tick ? action.Value : 1;
        for (int64_t time = 1; time <= times; ++time) {
            board.BeginStep();
            model.BeginStep();
            const QImage before = board.Board().BoardPicture().Image();
            bool boardThrew = false;
            bool modelThrew = false;
            try {
                board.Apply(action);
            } catch (const std::exception&) {
                boardThrew = true;
            }
            try {
                model.Apply(action);
            } catch (const std::out_of_range&) {
                modelThrew = true;
            }
            std::string what = Compare(board, model, boardThrew, modelThrew, before);
            if (!what.empty()) {
                if (times > 1)
                    what = "in tick " + std::to_string(time) + " of " + std::to_string(times) + ":\n" + what;
                return TFailure{index, what};
            }
            done.Ticks += action.Kind == TActionKind::Tick;
            done.Events += model.Events().size();
        }
    }
    if (totals) {
        totals->Steps += steps.size();
        totals->Ticks += done.Ticks;
        totals->Events += done.Events;
        totals->TickErrors += model.TickErrors();
    }
    return std::nullopt;
}

// Deletes runs of steps, long runs first, then single steps, then lines of
// text, makes the lines that remain plain, and lowers the number of ticks of
// each tick step, while the sequence still fails.
std::vector<TStep> Shrink(std::vector<TStep> steps)
{
    for (size_t before = 0; before != steps.size();) {
        before = steps.size();
        for (size_t run = steps.size() / 2; run >= 1; run /= 2) {
            for (size_t start = 0; start + run <= steps.size();) {
                std::vector<TStep> shorter = steps;
                shorter.erase(shorter.begin() + start, shorter.begin() + start + run);
                if (RunSequence(shorter))
                    steps = shorter;
                else
                    start += run;
            }
        }
    }
    for (TStep& step : steps) {
        QStringList& lines = step.Action.Lines;
        for (qsizetype line = 0; line < lines.size();) {
            const QStringList before = lines;
            lines.removeAt(line);
            if (RunSequence(steps))
                continue;
            lines = before;
            if (lines[line] != QStringLiteral("A")) {
                lines[line] = QStringLiteral("A");
                if (!RunSequence(steps))
                    lines = before;
            }
            ++line;
        }
    }
    for (TStep& step : steps) {
        if (step.Armed || step.Action.Kind != TActionKind::Tick)
            continue;
        // The fewest ticks that still fail, by bisection: passing ticks below,
        // failing ones at or above.
        int64_t passing = 0;
        int64_t failing = step.Action.Value;
        while (failing - passing > 1) {
            step.Action.Value = (passing + failing) / 2;
            if (RunSequence(steps))
                failing = step.Action.Value;
            else
                passing = step.Action.Value;
        }
        step.Action.Value = failing;
    }
    return steps;
}

std::string Listing(const std::vector<TStep>& steps)
{
    std::string listing;
    for (size_t index = 0; index < steps.size(); ++index)
        listing += "  " + std::to_string(index + 1) + ". " + Describe(steps[index]) + "\n";
    return listing;
}

uint32_t Setting(const char* name, uint32_t fallback)
{
    const char* text = std::getenv(name);
    return text && *text ? static_cast<uint32_t>(std::strtoul(text, nullptr, 10)) : fallback;
}

} // namespace

// DOTTICKER_MODEL_SEQUENCES sequences (default 200) from seed
// DOTTICKER_MODEL_SEED on (default 1). Each failure is shrunk and shown once;
// later sequences that fail with the same message are only counted, so that a
// long run goes on to find other faults.
TEST(BoardModel, RandomSequencesAgreeWithTheModel)
{
    const uint32_t firstSeed = Setting("DOTTICKER_MODEL_SEED", 1);
    const uint32_t sequences = Setting("DOTTICKER_MODEL_SEQUENCES", 200);
    TTotals totals;
    std::map<std::string, int> failures;  // by the message of the unshrunk failure
    for (uint32_t seed = firstSeed; seed - firstSeed < sequences; ++seed) {
        const std::vector<TStep> steps = RandomSteps(seed);
        const std::optional<TFailure> first = RunSequence(steps, &totals);
        if (!first || failures[first->What]++ > 0)
            continue;
        const std::vector<TStep> shortest = Shrink(steps);
        const std::optional<TFailure> failure = RunSequence(shortest);
        ASSERT_TRUE(failure) << "seed " << seed << " failed once but not again";
        ADD_FAILURE() << "seed " << seed << " (DOTTICKER_MODEL_SEED=" << seed << " DOTTICKER_MODEL_SEQUENCES=1), "
                      << steps.size() << " steps, shrunk to " << shortest.size() << ":\n"
                      << Listing(shortest) << "fails at step " << failure->Step + 1 << ":\n" << failure->What;
    }
    int failed = 0;
    for (const auto& [what, count] : failures)
        failed += count;
    std::printf("seeds %u to %u: %u sequences, %d failed (%zu distinct); the passing ones did %lld steps, "
                "%lld ticks, %lld events, %lld ticks ended in an error\n",
                firstSeed, firstSeed + sequences - 1, sequences, failed, failures.size(),
                static_cast<long long>(totals.Steps), static_cast<long long>(totals.Ticks),
                static_cast<long long>(totals.Events), static_cast<long long>(totals.TickErrors));
}
