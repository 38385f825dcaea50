#pragma once

// What the game shell asks of the input dispatch, the tells and the cursor registers. The shell routes the
// World's key, mouse and cursor events here and brackets scene switches and loads with the system input
// switch; the dispatch implements this and is installed with GameShell::SetInput. Until then the shell
// holds this idle form: input is always enabled, no tell waits and no event finds a handler.

#include <cstdint>

typedef uint32_t EntityHandle;

class ShellInput
{
  public:
    virtual ~ShellInput() = default;

    // The enable counters and the tell state as a new game starts them.
    virtual void ResetInputState() {}
    // The system's switch, taken off at every scene request, new game and load, and given back afterwards.
    virtual void DisableSystemInput() {}
    virtual void EnableSystemInput() {}
    virtual bool IsUserEnabled() { return true; }

    // A tell takes all input while it waits; AdvanceTell with null text checks its time and sound. True
    // when the tell ended.
    virtual bool IsTellWaiting() { return false; }
    virtual bool AdvanceTell(const char* text)
    {
        (void)text;
        return false;
    }

    // The dispatchers of clicks, cursor crossings and key and motion input (kind: a HandlerKind bit).
    virtual int DispatchCursorPresent(EntityHandle target, int32_t x, int32_t y, const char* text)
    {
        (void)target;
        (void)x;
        (void)y;
        (void)text;
        return 0;
    }
    virtual void DispatchCursorInOut(EntityHandle entity, int32_t x, int32_t y, uint32_t kind)
    {
        (void)entity;
        (void)x;
        (void)y;
        (void)kind;
    }
    virtual void DispatchInputEvent(EntityHandle receiver, int32_t x, int32_t y, const char* text, uint32_t kind)
    {
        (void)receiver;
        (void)x;
        (void)y;
        (void)text;
        (void)kind;
    }

    // The cursor registers and the object on the mouse.
    virtual void ResetCursorRegisters() {}
    virtual void SetHotspotName(const char* path) { (void)path; }
    virtual void MoveCursor(int32_t x, int32_t y)
    {
        (void)x;
        (void)y;
    }
    virtual void CursorPosition(int32_t* x, int32_t* y)
    {
        *x = 0;
        *y = 0;
    }
    virtual void SetObjectOnMouse(const char* name) { (void)name; }
};

// The integers after "MOUSEX_" and "MOUSEY_" of an input text, read as "%d" reads them; an output whose
// word is missing (or a null text) stays as it was.
void ParseMousePosition(int32_t* x, int32_t* y, const char* text);
