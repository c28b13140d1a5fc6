// The viewer's main function: start-up, file list and the records of the analysis files.
#include "quarn-view.h"

char *progdir;
FileRec *file;
int32_t n_file;
FileRec *curr;
