#include "script/MovieEditor.h"

bool CMovieEditor::active = false;

// The editor keeps no records yet; it is not running afterwards.
void CMovieEditor::Init()
{
    active = false;
}

void CMovieEditor::Shutdown()
{
    Init();
}

void CMovieEditor::Process()
{}

void CMovieEditor::Draw()
{}
