/*
 * Forwards each call to the matching function pointer in one shared table, and skips it when that
 * pointer is null. SetLinks copies the whole table over the old one, so a pointer left null in the
 * new table disconnects its call.
 */
#include "loading/LoadingScreen.h"

CLoadingScreenLinks CLoadingScreen::sLinks;

void CLoadingScreen::SetLinks(const CLoadingScreenLinks& links)
{
    sLinks = links;
}

void CLoadingScreen::Show(const char* label, const char* detail, const char* splashName)
{
    if (sLinks.showLoadingScreen)
        sLinks.showLoadingScreen(label, detail, splashName);
}

void CLoadingScreen::LoadNewSplash()
{
    if (sLinks.loadNewSplash)
        sLinks.loadNewSplash();
}

void CLoadingScreen::LoadLevelSplash(int32_t level)
{
    if (sLinks.loadLevelSplash)
        sLinks.loadLevelSplash(level);
}

void CLoadingScreen::ShowWelcome(const char* levelNameKey)
{
    if (sLinks.showWelcomeScreen)
        sLinks.showWelcomeScreen(levelNameKey);
}

void CLoadingScreen::ShowConversion(int32_t done, int32_t total, const char* textKey)
{
    if (sLinks.showConversionScreen)
        sLinks.showConversionScreen(done, total, textKey);
}

void CLoadingScreen::ProcessMessages()
{
    if (sLinks.processMessages)
        sLinks.processMessages();
}

bool CLoadingScreen::IsQuitting()
{
    // The null test short-circuits, so an unset link gives true without being called.
    return !sLinks.isQuitting || sLinks.isQuitting();
}

void CLoadingScreen::Quit()
{
    if (sLinks.quit)
        sLinks.quit();
}
