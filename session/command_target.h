// The command route of the terminal program. Every menu item, tool bar
// button and palette button carries a command id; the main window offers a
// command to the active view, then its document, then the main window, then
// the application, and the first that handles it wins. Before a menu shows,
// the same route sets each item's enabled and checked state.
#pragma once

// What an update handler says of a command.
struct CommandState {
    bool enabled = false;
    bool checked = false;
    bool checkable = false;
};

class ICommandTarget {
public:
    virtual ~ICommandTarget() = default;
    // Carries out the command; false when this target has no handler for it.
    virtual bool OnCommand(int id) = 0;
    // Fills `state` for the command; false when this target has no handler
    // for it (the route goes on to the next target).
    virtual bool OnUpdateCommand(int id, CommandState& state) = 0;
};
