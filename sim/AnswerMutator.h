// AnswerMutator: answers of the simulated servers rewritten on purpose, so a
// fuzzer (or a test) can hand the library the answers the servers really
// send, bent in every way a broken or hostile server could bend them.
//
// A process-wide hook, when set, sees every command answer of every
// simulated server (after its faults) before the client connection library
// plays it back. An AnswerMutator reads a byte stream as a program of
// rewrites: a count of answers to let pass, then the rewrites of the next
// answer, then again a count, and so on until the bytes run out. A rewrite
// works on one row result of the answer (a column's kind or width, a cell's
// bytes: empty, overlong, of the wrong size, extreme numbers, NaN; rows
// dropped, duplicated or added; columns dropped or added; a row with too
// few or too many cells; a failed fetch or a lost connection mid-result) or
// on the answer's steps (messages appended, steps swapped, duplicated or
// removed, a status changed, a bare result or a lost connection inserted).
// Answers never grow past a few hundred rows or a few dozen steps.
#ifndef VKL_SIM_ANSWERMUTATOR_H
#define VKL_SIM_ANSWERMUTATOR_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/nr/endpoint.h"

namespace sim {

// server: the server's name; text: the command it answers.
using AnswerHook = std::function<void(const std::string& server, const std::string& text, nr::Steps& steps)>;

// Sets the hook (an empty one clears it); any thread.
void setAnswerHook(AnswerHook hook);
// Runs the hook on an answer, if one is set.
void rewriteAnswer(const std::string& server, const std::string& text, nr::Steps& steps);

class AnswerMutator {
public:
    // The bytes must outlive the mutator.
    AnswerMutator(const uint8_t* data, size_t size);

    // Counts one answer and applies the rewrites the program holds for it.
    void next(nr::Steps& steps);

    // Counts answers that pass untouched, as if they had been seen;
    // rewrites due for one of them end the program.
    void skip(int32_t count);
    // The answer (from 0) the next rewrites are for; -1 when none is.
    int32_t due() const { return due_; }
    int32_t answers() const { return answers_; }
    // Answers that had at least one rewrite applied.
    int32_t rewritten() const { return rewritten_; }

    // Applies one rewrite read from the bytes; false when it found nothing
    // to work on.
    bool rewrite(nr::Steps& steps);

private:
    uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    bool done() const { return pos_ >= size_; }
    int32_t int32();
    std::string text(size_t max);
    nr::Cell cell(const nr::Column& column);
    bool rewriteRows(nr::Rows& r);
    // Reads the next gap; false when the bytes have run out.
    void plan();

    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    int32_t answers_ = 0;
    int32_t rewritten_ = 0;
    int32_t due_ = -1;  // the answer (from 0) the next rewrites are for; -1 none
};

}  // namespace sim

#endif
