// ordline-calc end to end: the real binary, its output streams and exit status.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

// What one finished run of the program left behind: everything it wrote on both streams, and its
// status. Tests compare out and err byte for byte, so the newline that ends an answer is part of
// the expected text.
struct CalcRun {
  std::string out, err;
  // Stays -1 until calc has reaped the child; neither an exit code nor 128 plus a signal number
  // can equal it.
  int status = -1;
};

// Collects everything from fd up to end of file and then closes fd, so the caller must not use it
// again. End of file arrives only when each copy of the pipe's write end is closed, in this
// process as well as in the child. A read error ends the loop just as end of file does.
std::string drain(int fd) {
  std::string s;
  char buf[65536];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) s.append(buf, size_t(n));
  close(fd);
  return s;
}

// Runs ordline-calc with args, feeding input on standard input.
CalcRun calc(std::vector<std::string> args, const std::string& input = "") {
  // In each pair, index 0 is the end to read from and index 1 the end to write to. The child reads
  // from in and writes to out and err; the parent holds the opposite ends.
  int in[2], out[2], err[2];
  EXPECT_EQ(pipe(in), 0);
  EXPECT_EQ(pipe(out), 0);
  EXPECT_EQ(pipe(err), 0);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    // The originals must go once they are duplicated onto 0, 1 and 2. If the child kept in[1], it
    // would itself hold a write end of its own standard input and would never see end of file
    // there.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    // argv[0] is the program's path, and the null pointer pushed last ends the list for execv. The
    // cast is needed because execv takes pointers to non-const char. The other pointers lead into
    // args, this function's own copy, which stays alive until the exec.
    std::vector<char*> argv{const_cast<char*>(ORDLINE_CALC_BIN)};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(ORDLINE_CALC_BIN, argv.data());
    // Reached only when execv fails. _exit leaves out the exit handlers and stdio buffers that the
    // child inherited from the test process, which exit would run and flush a second time. Status
    // 127 matches neither the 0 nor the 2 that the tests expect, so a binary that cannot be
    // started shows up as a failure.
    _exit(127);
  }
  close(in[0]);
  // The parent's copies of the write ends must be closed before draining: with out[1] or err[1]
  // still open here, drain would wait forever for an end of file.
  close(out[1]);
  close(err[1]);
  CalcRun r;
  // Input is fed from its own thread while the output is being read. A pipe holds a limited
  // amount, so with inputs of megabytes the parent could block on writing while the child blocks
  // on output that nobody reads.
  std::thread writer([&] {
    size_t done = 0;
    while (done < input.size()) {
      // write may accept only part of the data, so done moves on by what was taken and the next
      // round sends the rest.
      ssize_t n = write(in[1], input.data() + done, input.size() - done);
      if (n <= 0) break;
      done += size_t(n);
    }
    // Closing the pipe is what tells the child that its input has ended. With an empty input the
    // loop is skipped and the child finds end of file at once.
    close(in[1]);
  });
  // Standard error gets its own reader for the same reason: draining the two streams one after the
  // other could stall a child that fills the second. The threads write separate members of r, and
  // both are joined before r is returned.
  std::thread err_reader([&] { r.err = drain(err[0]); });
  r.out = drain(out[0]);
  err_reader.join();
  writer.join();
  int st = 0;
  // Waiting comes after the draining, since a child blocked on a full pipe would never exit. It
  // also reaps the process, so a long table of cases leaves no zombies.
  waitpid(pid, &st, 0);
  // A death by signal becomes 128 plus the signal number, as shells report it: a segmentation
  // fault, signal 11, gives 139 and cannot pass for an ordinary 0 or 2.
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  return r;
}

// With the command given as arguments, success means status 0, the answer on standard output and
// nothing on standard error.
TEST(CalcOneShot, Answers) {
  const struct {
    std::vector<std::string> args;
    const char* out;
  } cases[] = {
      {{"fs", "psi_{0}(Omega_{2})", "5"},
       "1 epsilon_{0} varphi_{2}(0) psi_{0}(omega^{omega^{Omega.2}}) psi_{0}(omega^{omega^{omega^{Omega.2}}})\n"},
      {{"fs", "omega"}, "0 1 2 3 4\n"},
      {{"fs", "I", "3"}, "1 Omega Omega_{Omega}\n"},
      {{"show", "psi_{0}(psi_{1}(Omega))"}, "varphi_{2}(0)\n"},
      {{"show", "Omega", "111110"}, "psi_{1}(0)\n"},
      {{"show", "omega+omega+3", "101111"}, "omega+omega+3\n"},
      // Every form the viewer writes, the Greek letters in UTF-8 too.
      {{"show", "\xCF\x89^{\xCE\xB5_{0}.2}+\xCF\x89^\xCF\x89+\xCF\x88_0(1)+3"}, "omega^{epsilon_{0}.2}+omega^{omega}+omega+3\n"},
      {{"show", "varphi_{2}(omega)", "110001"}, "psi_{0}(psi_{1}(Omega+1))\n"},
      {{"show", "epsilon_{Omega+1}", "110001"}, "psi_{1}(Omega_{2})\n"},
      {{"show", "psi_{0}(psi_{1}(Omega+1))"}, "varphi_{2}(omega)\n"},
      {{"show", "psi_{0}(psi_{1}(psi_{1}(psi_{1}(0))))", "1111111"}, "varphi(1,0,0)\n"},
      {{"show", "psi_{0}(psi_{1}(psi_{1}(Omega.2)))", "1111111"}, "varphi(1,0,0,0)\n"},
      {{"show", "\xCF\x86(1,0,0,0)+varphi(1,0,omega)", "1111110"}, "psi_{0}(omega^{omega^{Omega.3}})+psi_{0}(omega^{omega^{Omega.2}+1})\n"},
      {{"show", "varphi(1,0,0)", "111111"}, "psi_{0}(omega^{omega^{Omega.2}})\n"},
      {{"show", "Omega+Omega+omega.4+7"}, "Omega.2+omega.4+7\n"},
      {{"cat", "psi_{0}(I)"}, "9 Bachmann-Howard ordinals\n"},
      {{"cat", "0"}, "1 Zero\n"},
      {{"cat", "psi_{0}(psi_{1}(psi_{1}(Omega)))"}, "8 Feferman-Schutte ordinals\n"},
      {{"cmp", "psi_{0}(I)", "psi_{0}(Omega_{Omega})"}, "1\n"},
      {{"cmp", "omega+omega", "omega.2"}, "0\n"},
      {{"cmp", "Omega_{omega}", "I"}, "-1\n"},
      // The compact form: written by brief, read wherever an ordinal is.
      {{"brief", "psi_{0}(Omega_{Omega_{psi_{0}(Omega_{Omega_{psi_{0}(Omega_{Omega_{2}})}})}})"},
       "{psi_{0}(Omega_{Omega_{x}})}^{[3]}(2)\n"},
      {{"brief", "psi_{0}(psi_{1}(psi_{1}(psi_{1}(psi_{1}(Omega)))))", "110001"}, "psi_{0}({psi_{1}(x)}^{[4]}(Omega))\n"},
      {{"brief", "psi_{0}(Omega_{2})"}, "psi_{0}(Omega_{2})\n"},
      {{"show", "{omega^{x}}^{[3]}(2)"}, "omega^{omega^{omega^{2}}}\n"},
      {{"fs", "{psi_{0}(Omega_{Omega_{x}})}^{[2]}(2)", "1"}, "psi_{0}(Omega_{Omega_{omega}})\n"},
      {{"cmp", "psi_{0}({Omega_{x}}^{[3]}(omega))", "psi_{0}(Omega_{Omega_{Omega_{omega}}})"}, "0\n"},
      // Named sub-texts: the definitions after where are part of the ordinal's
      // words, whether passed as one argument or as several.
      {{"brief", "omega^{omega^{7}.8+omega^{6}+7}+omega^{omega^{7}.8+omega^{6}+6}.7+omega^{omega^{7}.8+omega^{6}+5}"},
       "omega^{b+7}+omega^{b+6}.7+omega^{b+5} where b = omega^{7}.8+omega^{6}\n"},
      {{"show", "omega^{b+1}+omega^{b} where b = omega.2", "110001"}, "psi_{0}(psi_{0}(1).2+1)+psi_{0}(psi_{0}(1).2)\n"},
      {{"cmp", "b+c", "where", "b", "=", "omega.2,", "c=1", "omega.2+1"}, "0\n"},
  };
  for (auto& c : cases) {
    // No input is passed, so the child's standard input is already at its end.
    CalcRun r = calc(c.args);
    // The labels read args[0] and args[1], so a new row needs at least two words. The checks are
    // EXPECT, so one wrong answer does not hide the rows after it.
    EXPECT_EQ(r.status, 0) << c.args[0] << " " << c.args[1] << ": " << r.err;
    EXPECT_EQ(r.out, c.out) << c.args[0] << " " << c.args[1];
    EXPECT_EQ(r.err, "");
  }
  CalcRun help = calc({"--help"});
  EXPECT_EQ(help.status, 0);
  // Only fragments of the help are looked for, so its other wording may change without touching
  // this test.
  EXPECT_NE(help.out.find("ordline-calc fs ORD [N] [--brief]"), std::string::npos);
  EXPECT_NE(help.out.find("ordline-calc --json ..."), std::string::npos);
  EXPECT_NE(help.out.find("ordline-calc cmp A B         -1, 0 or 1"), std::string::npos);
  EXPECT_NE(help.out.find("ordline-calc brief ORD [ROW]"), std::string::npos);
  EXPECT_NE(help.out.find("Compact form: {C}^{[k]}(X) is C applied k times to X"), std::string::npos);
}

// Columns start at 1 and run over the command's words as if joined by single spaces. In "show
// psi_{0(1)" the word show and its space take 1 to 5, psi_{0 takes 6 to 11, and the unexpected
// parenthesis stands at 12. A Greek letter counts once although it is two bytes: in "show
// omega+ω.1" the dot is at 13.
TEST(CalcOneShot, BadInputsFailWithStatusTwoAndTheColumn) {
  const struct {
    std::vector<std::string> args;
    // Only the beginning of the expected message; the rest of the line is free.
    const char* err;
  } cases[] = {
      {{"frob", "omega"}, "error: column 1: unknown command"},
      {{"fs", "psi_{0}(Omega_{2}", "5"}, "error: column 21: unbalanced parentheses"},
      {{"show", "psi_{0(1)"}, "error: column 12: unbalanced braces: expected '}'"},
      {{"show", "omega}"}, "error: column 11: unbalanced braces"},
      {{"show", "4294967295"}, "error: column 6: number above 4294967294"},
      {{"show", "omega.4294967294+omega"}, "error: column 22: sum whose coefficient passes 4294967294"},
      {{"show", "omega.2147483648.2"}, "error: column 22: a term takes one coefficient"},
      {{"show", "1+omega"}, "error: column 6: 1 is absorbed by the larger omega after it"},
      {{"show", "(omega.2+3).3"}, "error: column 17: a coefficient .k follows a single term written once"},
      {{"show", "\xCF\x89^{\xCE\xB5_{0}}"}, "error: column 6: \xCF\x89^{\xCE\xB5_{0}} is \xCE\xB5_{0} itself: write \xCE\xB5_{0}"},
      {{"show", "omega+\xCF\x89.1"}, "error: column 13: a coefficient 1 is not written: write \xCF\x89"},
      {{"cmp", "psi_{0}(psi_{0}(Omega))", "psi_{0}(Omega)"},
       "error: column 5: not in normal form: in psi_{0}(psi_{0}(Omega)), Omega (inside the argument) is not below"},
      {{"fs", "omega", "100001"}, "error: column 10: N must be a number from 1 to 100000"},
      {{"fs", "omega", "0"}, "error: column 10: N must be"},
      {{"show", "I+1"}, "error: column 6: I may stand only alone or as the argument of psi_0"},
      {{"cat", "psi_{1}(I)"}, "error: column 13: I may stand only alone"},
      {{"cmp", "Omega_{I}", "I"}, "error: column 12: I may stand only alone"},
      {{"fs", "omega+1"}, "error: column 4: a successor ordinal has no fundamental sequence"},
      {{"fs", "0"}, "error: column 4: 0 has no fundamental sequence"},
      {{"cat", "Omega+1"}, "error: column 5: categories are defined for countable ordinals only"},
      {{"cat", "I"}, "error: column 5: categories are defined for countable ordinals only"},
      {{"fs", "psi_{0}(Omega)", "100000"}, "error: column 4: answer longer than 16 MiB"},
      {{"show", "omega.4294967294", "101111"}, "error: column 6: answer longer than 16 MiB"},
      {{"show", "Omega", "11111"}, "error: column 12: ROW must be seven (or six) digits 0 or 1"},
      {{"show", "Omega", "11111111"}, "error: column 12: ROW must be seven (or six) digits 0 or 1"},
      {{"show", "Omega", "1111112"}, "error: column 18: ROW must be seven (or six) digits 0 or 1"},
      {{"show", "varphi(0,1,0)"}, "error: column 13: varphi(0,1,0) begins with 0: leave out the leading zeros"},
      {{"cmp", "1"}, "error: column 6: missing argument; usage: cmp A B"},
      {{"cat", "1", "2"}, "error: column 7: unexpected argument; usage: cat ORD"},
      {{"show", "omega x"}, "error: column 12: ROW must be seven (or six) digits"},
      {{"show", "psi_(1)"}, "error: column 10: expected '{' or one token (a number, omega, Omega) after '_'"},
      {{"show", "{omega^{x}}^{[1]}(2)"}, "error: column 20: a map's count is at least 2"},
      {{"brief", "{omega^{x}}^{[2]}(1)"}, "error: column 8: omega^{1} is written omega"},
      {{"cmp", "omega", "{Omega_{x}}^{[2]}"}, "error: column 28: expected '(' and the map's start"},
      {{"brief", "omega", "11"}, "error: column 13: ROW must be seven (or six) digits 0 or 1"},
      // Definitions: their errors name columns of the line, inside a definition too.
      {{"show", "omega^{c} where b = 1"}, "error: column 13: c is not defined"},
      {{"show", "b+omega where b = 1"}, "error: column 24: 1 is absorbed by the larger omega"},
      {{"cmp", "b where b = 1", "b where c = 1"}, "error: column 19: b is not defined"},
      {{"show", "omega^{b} where b = 2", "2"}, "error: column 28: ROW must be seven (or six) digits 0 or 1"},
      {{"show", "omega^{b} where b"}, "error: column 23: expected '='"},
  };
  for (auto& c : cases) {
    CalcRun r = calc(c.args);
    EXPECT_EQ(r.status, 2) << c.args[0] << " " << c.args[1].substr(0, 40);
    EXPECT_EQ(r.out, "");
    // rfind with position 0 can match only at the very start, so this is a prefix test that does
    // not search the whole text.
    EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << "got: " << r.err.substr(0, 200);
    // The first newline must also be the last byte, which means exactly one complete line. An
    // empty text would satisfy this too, both sides being npos, and is caught by the prefix check
    // above.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err.substr(0, 200);
  }
}

// Without arguments the program reads commands from standard input. A failed command then gets its
// error as its answer line on standard output, later lines are still answered, and the status
// stays 0. The last command has no newline and must be answered all the same.
TEST(CalcStdin, OneAnswerLinePerCommandInOrder) {
  // The explicit length 10 is the nine visible bytes plus the literal's terminating zero, so the
  // line carries a NUL as well. The answer names just the first bad byte, 0x01 at column 6.
  std::string garbage("show \x01\xff\x02\x05", 10);
  CalcRun r = calc({}, "fs omega 3\nbogus\ncmp 1 2\n\nshow psi_{0}(Omega_{2}\n" + garbage +
                       "\r\ncat psi_{0}(Omega_{omega})\nfs psi_{0}(Omega) 100000\nbrief psi_{0}(Omega_{Omega_{Omega_{2}}})\n"
                       "show Omega_{2}");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            "0 1 2\n"
            "error: column 1: unknown command (fs, show, brief, cat or cmp)\n"
            "-1\n"
            "error: column 1: empty command\n"
            "error: column 23: unbalanced parentheses: '(' is never closed\n"
            "error: column 6: unexpected byte 0x01\n"
            "10 Buchholz ordinals\n"
            "error: column 4: answer longer than 16 MiB\n"
            "psi_{0}({Omega_{x}}^{[3]}(2))\n"
            "Omega_{2}\n");
}

TEST(CalcStdin, LongSumsAreCombinedWithoutCopyingThemPerTerm) {
  // 35000 summands: adding them one by one into new arrays would need some
  // 24 GB of terms and end the run on an exhausted arena.
  std::string sum;
  // The terms fall from psi_{0}(35000) to psi_{0}(2), so none is absorbed by a larger one after
  // it. The loop stops before 1 because psi_{0}(1) is omega, which is added next.
  for (int k = 35000; k > 1; k--) sum += "psi_{0}(" + std::to_string(k) + ")+";
  sum += "omega+5";
  // Comparing the sum with itself makes the program read it twice on one line; the short show
  // after it checks that the run can still answer.
  CalcRun r = calc({}, "cmp " + sum + " " + sum + "\nshow psi_{0}(3)+psi_{0}(2)+omega+5\n");
  EXPECT_EQ(r.status, 0) << r.out.substr(0, 200);
  EXPECT_EQ(r.out, "0\nomega^{3}+omega^{2}+omega+5\n");
}

// Nesting as deep as the bound is read (on the calculator's big stack); one
// level more is refused at the brace that passes it.
TEST(CalcStdin, NestingUpToTheBoundIsRead) {
  // Builds towers such as Omega_{Omega_{2}} for levels = 2, with one brace pair per level.
  auto nested = [](int levels) {
    std::string s;
    for (int i = 0; i < levels; i++) s += "Omega_{";
    s += "2";
    for (int i = 0; i < levels; i++) s += "}";
    return s;
  };
  CalcRun r = calc({}, "cmp " + nested(20000) + " " + nested(19999) + "\nshow " + nested(20001) + "\n");
  EXPECT_EQ(r.status, 0);
  // The taller tower is the larger ordinal, hence 1. In the refused line, "show " takes 5 columns
  // and each "Omega_{" takes 7, so the brace of level 20001 stands at 5 + 7 * 20001 = 140012.
  EXPECT_EQ(r.out, "1\nerror: column 140012: nesting deeper than 20000 levels\n");
}

TEST(CalcStdin, OverlongLineIsRefusedAndTheNextLineAnswered) {
  // 33 MiB of digits is past the limit of 33554496 bytes, which is 32 MiB plus 64. The reported
  // column is the first one beyond the limit, and the remainder of the line must be dropped, not
  // read as a further command.
  std::string input = "show " + std::string(33u << 20, '1') + "\ncmp omega 1\n";
  CalcRun r = calc({}, input);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "error: column 33554497: line longer than 33554496 bytes\n1\n");
}

// Any text the calculator writes can be fed back to it: an element of fs
// longer than 1 MiB, read back on standard input, even twice on one line.
TEST(CalcStdin, LongAnswersReadBack) {
  std::string sum;
  // About 100000 terms of up to 15 bytes each, in falling order, which brings the sum past the 1
  // MiB asserted below.
  for (int k = 100000; k > 2; k--) sum += "omega^{" + std::to_string(k) + "}+";
  sum += "omega^{2}";
  ASSERT_GT(sum.size(), size_t(1) << 20);
  CalcRun fs = calc({}, "fs " + sum + " 3\n");
  ASSERT_EQ(fs.status, 0);
  // Elements are separated by single spaces and contain none, so the last space marks where the
  // last element starts.
  size_t space = fs.out.rfind(' ');
  ASSERT_NE(space, std::string::npos) << fs.out.substr(0, 200);
  // Holds the last of the three elements. The length leaves out the closing newline: for "0 1
  // 2\n", size 6 and space 3 give substr(4, 1), which is "2".
  std::string second = fs.out.substr(space + 1, fs.out.size() - space - 2);
  ASSERT_GT(second.size(), size_t(1) << 20);
  EXPECT_EQ(second.substr(second.size() - 8), "+omega.2");
  CalcRun back = calc({}, "cmp " + second + " " + second + "\nshow " + second + "\n");
  EXPECT_EQ(back.out, "0\n" + second + "\n");
}

// With --json a failure is also reported on standard output, and standard error stays empty. A
// single command still exits with 2 when it fails, while a run over standard input exits with 0.
TEST(CalcJson, EachAnswerIsOneObjectOnOneLine) {
  const struct {
    std::vector<std::string> args;
    int status;
    const char* out;
  } cases[] = {
      {{"--json", "fs", "omega", "3"}, 0, "{\"ok\": true, \"value\": [\"0\", \"1\", \"2\"]}\n"},
      {{"--json", "fs", "psi_{0}(Omega_{2})", "5", "--brief"},
       0,
       "{\"ok\": true, \"value\": [\"1\", \"epsilon_{0}\", \"varphi_{2}(0)\", \"psi_{0}(omega^{omega^{Omega.2}})\", "
       "\"psi_{0}({omega^{x}}^{[3]}(Omega.2))\"]}\n"},
      {{"--json", "show", "psi_{0}(psi_{1}(Omega))"}, 0, "{\"ok\": true, \"value\": \"varphi_{2}(0)\"}\n"},
      {{"--json", "cat", "0"}, 0, "{\"ok\": true, \"value\": \"1 Zero\"}\n"},
      {{"--json", "cmp", "1", "2"}, 0, "{\"ok\": true, \"value\": \"-1\"}\n"},
      {{"--json", "show", "psi_{0}(Omega_{2}"},
       2, "{\"ok\": false, \"error\": \"unbalanced parentheses: '(' is never closed\", \"column\": 23}\n"},
      // Quotes, backslashes, control bytes and bytes that are not UTF-8 in a
      // message stay one valid JSON string; the Greek letters pass as they are.
      {{"--json", "show", "\"\\"}, 2, "{\"ok\": false, \"error\": \"unexpected character '\\\"'\", \"column\": 6}\n"},
      {{"--json", "show", "\xCF\x89^{\xCE\xB5_{0}}"},
       2, "{\"ok\": false, \"error\": \"\xCF\x89^{\xCE\xB5_{0}} is \xCE\xB5_{0} itself: write \xCE\xB5_{0}\", \"column\": 6}\n"},
  };
  for (auto& c : cases) {
    CalcRun r = calc(c.args);
    // These labels read args[2], so each row needs at least three words.
    EXPECT_EQ(r.status, c.status) << c.args[1] << " " << c.args[2];
    EXPECT_EQ(r.out, c.out) << c.args[1] << " " << c.args[2];
    EXPECT_EQ(r.err, "");
  }
  // --json alone leaves no command, so the commands come from standard input, one object per line.
  CalcRun in = calc({"--json"}, "fs omega 2\nbogus\nshow \x01\xff\n\nshow Omega_{2}\n");
  EXPECT_EQ(in.status, 0);
  EXPECT_EQ(in.out,
            "{\"ok\": true, \"value\": [\"0\", \"1\"]}\n"
            "{\"ok\": false, \"error\": \"unknown command (fs, show, brief, cat or cmp)\", \"column\": 1}\n"
            "{\"ok\": false, \"error\": \"unexpected byte 0x01\", \"column\": 6}\n"
            "{\"ok\": false, \"error\": \"empty command\", \"column\": 1}\n"
            "{\"ok\": true, \"value\": \"Omega_{2}\"}\n");
}

// fs --brief writes each element as brief would, and each reads back as the
// element itself.
TEST(CalcJson, BriefElementsAreTheCompactFormsOfTheElements) {
  CalcRun full = calc({"--json", "fs", "psi_{0}(Omega_{2})", "300"});
  CalcRun brief = calc({"--json", "fs", "psi_{0}(Omega_{2})", "300", "--brief"});
  ASSERT_EQ(full.status, 0);
  ASSERT_EQ(brief.status, 0);
  // Picks out the quoted strings after the first '[', which skips the keys before it. It does not
  // undo escapes, which is enough because texts of ordinals hold no quotes or backslashes. An
  // error object has no '[' and yields an empty list, which the size checks below reject.
  auto strings = [](const std::string& json) {
    std::vector<std::string> v;
    for (size_t i = json.find('['); i != std::string::npos && (i = json.find('"', i + 1)) != std::string::npos;) {
      size_t e = json.find('"', i + 1);
      v.push_back(json.substr(i + 1, e - i - 1));
      // Moves on to the closing quote, so the next search finds the opening quote of the following
      // element.
      i = e;
    }
    return v;
  };
  std::vector<std::string> f = strings(full.out), b = strings(brief.out);
  ASSERT_EQ(f.size(), 300u);
  ASSERT_EQ(b.size(), 300u);
  std::string cmds;
  // Two commands per element: brief of the full text must give the compact text exactly, and cmp
  // of the two must give 0. The size checks above keep the index valid in both lists.
  for (size_t i = 0; i < f.size(); i++) cmds += "brief " + f[i] + "\ncmp " + f[i] + " " + b[i] + "\n";
  CalcRun check = calc({}, cmds);
  std::string want;
  for (size_t i = 0; i < f.size(); i++) want += b[i] + "\n0\n";
  EXPECT_EQ(check.out, want);
  // The full text writes out the repeated nesting while the compact one writes it once with a
  // count, so by the last element it must be less than a tenth as long.
  EXPECT_LT(b.back().size(), f.back().size() / 10);
}

}  // namespace
