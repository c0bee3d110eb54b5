#include "script/MovieEditor.h"

bool CMovieEditor::active = false;
