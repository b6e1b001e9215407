/*
 * Runs the editor's menu. setupMenus adds the items in Item order, so each selection index equals
 * its enum value. processSelection then hands each choice to the editor screen or to the credits.
 */
#include "ui/editor_menu_user_interface.h"

#include "ui/dim_canvas.h"
#include "ui/screens.h"
#include "vantel/ui_globals.h"

namespace orvane
{

EditorMenuUserInterface::EditorMenuUserInterface(Screens& screens_) : MenuUserInterface(screens_)
{
    menuTitle = "EDITOR MENU:";
}

void EditorMenuUserInterface::setupMenus()
{
    menuItems.clear();
    menuItems.push_back(MenuItem("RETURN TO EDITOR", ReturnToEditor));
    const bool fullscreen = UIGlobals::get().window.is_fullscreen();
    // The label names the mode a toggle would switch to, read from the window now.
    menuItems.push_back(MenuItem(fullscreen ? "SET WINDOWED MODE" : "SET FULLSCREEN MODE", Fullscreen));
    menuItems.push_back(MenuItem("TEST LEVEL", Test));
    menuItems.push_back(MenuItem("SAVE LEVEL", Save));
    menuItems.push_back(MenuItem("QUIT", Quit));
}

void EditorMenuUserInterface::onActivate()
{
    MenuUserInterface::onActivate();
    setupMenus();
}

void EditorMenuUserInterface::onEscape()
{
    screens.editor.activate();
}

void EditorMenuUserInterface::processSelection(unsigned index)
{
    switch(index)
    {
    case ReturnToEditor:
        screens.editor.activate();
        break;
    case Fullscreen:
        UIGlobals::get().toggleFullscreen();
        // Rebuilt so that the label follows the new mode.
        setupMenus();
        break;
    case Test:
        screens.editor.testLevel();
        break;
    case Save:
        // The editor is activated first, so the message saveLevel sets appears there.
        screens.editor.activate();
        screens.editor.saveLevel();
        break;
    case Quit:
        // The first QUIT with unsaved changes returns to the editor, where mayQuit's warning
        // shows.
        if(screens.editor.mayQuit())
            screens.credits.activate();
        else
            screens.editor.activate();
        break;
    default:
        break;
    }
}

void EditorMenuUserInterface::render()
{
    // The editor is drawn first, then darkened, so the menu sits over it.
    screens.editor.render();
    dimCanvas(0.5f);
    MenuUserInterface::render();
}

} // namespace orvane
