#pragma once
// EditorMenuUserInterface: the level editor's menu, opened by Escape in the
// editor and drawn over the darkened editor. RETURN TO EDITOR; SET WINDOWED
// MODE or SET FULLSCREEN MODE (whichever switches the window away from its
// mode now); TEST LEVEL; SAVE LEVEL (back in the editor, where a failure
// shows); QUIT (the credits, which end the run at the next key, without
// asking about unsaved edits). The items are rebuilt at each activation and
// after the window switched. Escape returns to the editor.
//
// Member of the screens object, for the whole run. Main thread only.

#include "ui/menu_user_interface.h"

namespace orvane
{

class EditorMenuUserInterface : public MenuUserInterface
{
public:
    enum Item : unsigned
    {
        ReturnToEditor,
        Fullscreen,
        Test,
        Save,
        Quit,
    };

    explicit EditorMenuUserInterface(Screens& screens);

    void setupMenus();
    void onActivate() override;
    void onEscape() override;
    void processSelection(unsigned index) override;
    void render() override;
};

} // namespace orvane
