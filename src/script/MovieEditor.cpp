#include "script/MovieEditor.h"

bool CMovieEditor::active = false;

// The editor keeps no records yet.
void CMovieEditor::Init()
{}

void CMovieEditor::Process()
{}

void CMovieEditor::Draw()
{}
