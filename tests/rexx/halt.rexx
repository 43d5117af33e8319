/* QAVFileDigest ended by SIGINT, SIGTERM or SIGHUP (halt_test.sh sends it
   after the line "ready").
   halt.rexx plain FILE: the call is under way when the signal comes; the
     interpreter's halt ends the program (a line past the call is a FAIL).
   halt.rexx trap FILE SMALL WANT: CALL ON HALT traps it; the call gave ''
     and "Interrupted system call", the process has the descriptors and
     threads it had before the call, and the MD5 of SMALL is WANT.
   halt.rexx MODE FILE SMALL WANT ALG: QAVFileDigest of ALG, not MD5 ("-"
     for SMALL and WANT in plain mode).
   halt.rexx batchplain|batchtrap FILE SMALL WANT: the same of
     QAVDigestFiles, FILE third of five names: trapped, it gave the two
     results before it and counted the other three as failed. */
options NOEXT_COMMANDS_AS_FUNCS
parse arg mode file small want alg
if alg == '' | alg == '-' then alg = 'MD5'
call RxFuncAdd 'QAVLoadFuncs', 'QAVFUNC', 'QAVLoadFuncs'
call QAVLoadFuncs
if mode == 'trap' | mode == 'batchtrap' then do
  before = census()
  call on halt name trapped
end
halted = 0
why = 'unset'
say 'ready'
if left(mode, 5) == 'batch' then do
  /* QAVDigestFiles: the file among small ones, read by its workers. */
  names.0 = 5
  names.1 = small; names.2 = small; names.3 = file; names.4 = small; names.5 = small
  failed = QAVDigestFiles('names.', 'sums.', 'MD5', 'whys.')
  if mode \== 'batchtrap' then do
    say 'FAIL: QAVDigestFiles returned' failed 'and the program went on'
    exit 1
  end
  /* Results for the files before the interrupted one, and no more. */
  got = ''; why = 'Interrupted system call'
  if sums.0 \= 2 | sums.1 \== want | sums.2 \== want | failed \= 3 then
    why = 'sums.0='sums.0 'sums.1='sums.1 'failed='failed
end
else got = QAVFileDigest(file, alg, 'why')
if left(mode, 5) == 'batch' then mode = substr(mode, 6)
if mode \== 'trap' then do
  say 'FAIL: the call returned ['got'] ['why'] and the program went on'
  exit 1
end
/* A CALL ON trap comes at a clause's end: Regina's after the next one. */
do 5 while \halted; nop; end
failed = 0
if \halted then call fail 'no HALT condition after the call'
if got \== '' | why \== 'Interrupted system call' then
  call fail 'the interrupted call gave ['got'] and ['why']'
now = census()
if now \== before then do
  call fail 'before the call' before', after' now
  address system 'ls -l /proc/$PPID/fd'
end
again = QAVFileDigest(small, 'MD5', 'why')
if again \== want then call fail 'the next call gave ['again'] ['why'], want ['want']'
if census() \== before then call fail 'after the next call' census()', before' before
if failed then exit 1
say 'PASS: trapped, and the next call is right'
exit 0

trapped:
  halted = 1
  return

fail:
  say 'FAIL:' arg(1)
  failed = 1
  return

/* The interpreter's open descriptors and threads, as the shell it
   starts for a command sees them (its parent). Its descriptors on
   /dev/null are left out: the package opens none, and ooRexx keeps one
   now and then after a command of its own whose I/O it redirects. */
census: procedure
  address system 'find /proc/$PPID/fd -mindepth 1 ! -lname /dev/null | wc -l; ls /proc/$PPID/task | wc -l',
    with output stem c.
  if c.0 \= 2 then return 'no census'
  return 'fds='space(c.1) 'threads='space(c.2)
