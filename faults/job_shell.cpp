// A stand-in for a job-control shell, for the stop-and-continue tests: it starts the program
// given as its first argument in a process group of its own as the terminal's foreground
// job, and stays in the session meanwhile. Only so is the program's group not orphaned, and
// only then does the kernel let SIGTSTP stop it, as under an interactive shell. The job's
// pid goes to the file named by QUILLSET_JOB_PID_FILE; the job's end is passed on as this
// process's own.

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  // A shell changes the foreground group without being stopped for it.
  signal(SIGTTOU, SIG_IGN);
  pid_t job = fork();
  if (job < 0) return 2;
  if (job == 0) {
    setpgid(0, 0);
    tcsetpgrp(STDIN_FILENO, getpid());
    signal(SIGTTOU, SIG_DFL);
    execv(argv[1], argv + 1);
    _exit(127);
  }
  setpgid(job, job);
  tcsetpgrp(STDIN_FILENO, job);
  if (const char* pidFile = getenv("QUILLSET_JOB_PID_FILE")) {
    char temporary[4096];
    snprintf(temporary, sizeof temporary, "%s.new", pidFile);
    if (FILE* out = fopen(temporary, "w")) {
      fprintf(out, "%d\n", static_cast<int>(job));
      fclose(out);
      rename(temporary, pidFile);
    }
  }
  for (;;) {
    int status = 0;
    if (waitpid(job, &status, WUNTRACED | WCONTINUED) != job) return 2;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) {
      signal(WTERMSIG(status), SIG_DFL);
      raise(WTERMSIG(status));
      return 128 + WTERMSIG(status);
    }
    // Stopped or continued: the test plays the user at the shell, so just wait on.
  }
}
