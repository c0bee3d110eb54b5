// The mission script of the sample folder ("data/main.scm").
#pragma once

namespace sample {

// The script's source in the script assembler's form.
const char* SampleMainScript();

}  // namespace sample
