// OVCommandHandler: the library's handler of one command type of a server
// control. When a command queued under it finishes, it turns each result of
// the command into a VKLTable (the command result tables) and keeps them
// until its owner cleans it.
#ifndef VKL_ACCESS_OVCOMMANDHANDLER_H
#define VKL_ACCESS_OVCOMMANDHANDLER_H

#include <cstdint>
#include <memory>
#include <vector>

#include "src/access/CallbackHandler.h"
#include "src/core/Base.h"
#include "src/core/ItemList.h"
#include "src/core/VKLTable.h"

// Command handler states.
inline constexpr int CMD_STATE_RESET = 0;
inline constexpr int CMD_STATE_LOADED = 1;
inline constexpr int CMD_STATE_COMPLETED = 2;
inline constexpr int CMD_STATE_ERROR = 3;

inline constexpr int FID_COMMAND_COMPLETED = 48;

class OVCommandHandler : public CallbackHandler, public Base {
public:
    explicit OVCommandHandler(Error* error);
    ~OVCommandHandler() override;

    void commandCompleted(std::unique_ptr<Sequence> sequence) override;
    void notifyError(std::unique_ptr<ErrorBundle> bundle) override;

    // Deletes the result tables and empties the view-id list.
    void DestroyTables();
    int GetState() const { return state_; }
    void SetState(int state) { state_ = state; }

    uint32_t GetTableCount() const { return static_cast<uint32_t>(tables_.size()); }
    // Result table i, in arrival order; none past the count.
    VKLTable* GetTable(uint32_t i) const { return i < tables_.size() ? tables_[i].get() : nullptr; }
    // Appends a result table built elsewhere (a stand-in server's answer);
    // 0, or 1 for a null table or when it cannot be kept.
    int AddTable(std::unique_ptr<VKLTable> table);
    // The view ids the client context files with a snapshot command.
    IntList& GetViewIds() { return viewIds_; }

private:
    int Build(const Sequence& sequence);

    std::vector<std::unique_ptr<VKLTable>> tables_;
    IntList viewIds_;
    int state_ = CMD_STATE_RESET;
};

#endif
