/* The incremental functions and the error variable of QAVFileDigest,
   through the real interpreter. */
options NOEXT_COMMANDS_AS_FUNCS
passed = 0; failed = 0
call RxFuncAdd 'QAVLoadFuncs', 'QAVFUNC', 'QAVLoadFuncs'
call QAVLoadFuncs

/* Pieces of every size from 0 to 140 bytes, cut at random, give the
   digest of the whole string, whatever the algorithm is called. */
msg = ''
do i = 1 to 40
  msg = msg || xrange('00'x, 'ff'x) || copies(d2c(i), i)
end
call random , , 17
names = 'MD5 md4 SHA sha1 SHA-1 RIPEMD160 rmd160 SM3'
do k = 1 to words(names)
  alg = word(names, k)
  whole = whole(alg, msg)
  ctx = QAVDigestInit(alg)
  at = 1
  do while at <= length(msg)
    n = random(0, 140)
    ctx = QAVDigestUpdate(ctx, substr(msg, at, min(n, length(msg) - at + 1)))
    at = at + n
  end
  call eq 'cuttings of' alg, QAVDigestFinal(ctx), whole
end

/* A context is a value: continued twice, each continuation is its own. */
ctx = QAVDigestUpdate(QAVDigestInit('SHA'), 'ab')
call eq 'continue with c', QAVDigestFinal(QAVDigestUpdate(ctx, 'c')), QAV_SHA('abc')
call eq 'continue with d', QAVDigestFinal(QAVDigestUpdate(ctx, 'd')), QAV_SHA('abd')
call eq 'SHA-1 of nothing', QAVDigestFinal(QAVDigestInit('sha')),,
        'DA39A3EE 5E6B4B0D 3255BFEF 95601890 AFD80709'
call eq 'MD5 is the default', QAVDigestFinal(QAVDigestInit()), QAV_MD5('')

/* Refusals are error 40. */
call eq 'unknown algorithm', errorof("QAVDigestInit('MD2')"), 40
call eq 'not a context', errorof("QAVDigestUpdate('abc', 'x')"), 40
call eq 'cut context', errorof("QAVDigestFinal(left(ctx, 20))"), 40
call eq 'no arguments', errorof("QAVDigestFinal()"), 40
call eq 'file without variable', errorof("QAVFileDigest('/nonexistent/x')"), 40

/* The error variable, in the caller's own scope: any case, and a
   stem's tail substituted as in the program. */
call eq 'missing file', QAVFileDigest('/nonexistent/x', 'MD5', 'why'), ''
call eq 'its reason', why, 'No such file or directory'
i = 3
call eq 'directory', QAVFileDigest('/', , 'why.i'), ''
call eq 'reason in why.3', why.3, 'Is a directory'
why = 'stale'
call eq 'a file read', QAVFileDigest('/proc/self/cmdline', 'md5', 'why') \== '', 1
call eq 'reason emptied', why, ''
call eq 'reason in a procedure', inproc(), 'No such file or directory'
call eq 'no such variable name', errorof("QAVFileDigest('/', 'MD5', 'a+b')"), 40

/* A name no program could set (a constant symbol: a digit or a period
   first) is refused (448, error 40) before anything is read or set, as
   every other name the interpreter refuses. */
parse source . . self
l.0 = 1; l.1 = self
drop s. rs.
call eq 'reason into a constant', errorof("QAVFileDigest('/nonexistent/x', 'MD5', '9')"), 40
call eq 'reason into .x', errorof("QAVFileDigest('/nonexistent/x', 'MD5', '.x')"), 40
call eq 'sums into 9.', errorof("QAVDigestFiles('l.', '9.', 'MD5', 'rs.')"), 40
call eq 'reasons into 3a.', errorof("QAVDigestFiles('l.', 's.', 'MD5', '3a.')"), 40
call eq 'names from 9.', errorof("QAVDigestFiles('9.', 's.', 'MD5')"), 40
call eq 'nothing set by them', symbol('s.0') symbol('rs.1'), 'LIT LIT'
call eq 'a compound with a number for a tail', QAVDigestFiles('l.', 's.9.', 'MD5', 'rs.9.'), 0
call eq 'its sum', s.9.1, QAVFileDigest(self, 'MD5')

/* A count is any REXX whole number, as datatype(x, 'W') says, and
   nothing else: names.0, and the thread count from 1 on. */
counts = '2|2.0|1E1|+2|2.|20E-1|.2E1|02|2.00E+0|0|-0|2.5|-1|1E|E1|2 0|0x2|.|1E-1|2.00000001'
counts = counts || '| 2 |+ 2'
do l = 1 to 20
  l.l = self
end
do while counts \== ''
  parse var counts c '|' counts
  whole = datatype(c, 'W')
  if whole then whole = c >= 0 & c <= 20
  l.0 = c
  call eq 'names.0 =' '['c']', errorof("QAVDigestFiles('l.', 's.', 'MD5')") == 0, whole
  if whole then call eq 'names.0 =' '['c'] files', s.0, c % 1
  l.0 = 1
  whole = datatype(c, 'W')
  if whole then whole = c >= 1
  call eq 'threads' '['c']', errorof("QAVDigestFiles('l.', 's.', 'MD5', , , c)") == 0, whole
end

/* QAVDropFuncs withdraws every name. ooRexx still knows the routines
   this program called, in a table of its own, and they still answer,
   until RxFuncDrop; a package's it keeps to the end (QAV_PACKAGE says the
   build's library is one). */
call QAVDropFuncs
parse version v
oorexx = pos('ooRexx', v) > 0
package = oorexx & value('QAV_PACKAGE', , 'ENVIRONMENT') == 1
if oorexx then
  call eq 'QAV_MD5 still answers under ooRexx', QAV_MD5('abc'), '900150983cd24fb0d6963f7d28e17f72'
names = 'QAVFileDigest QAVDigestInit QAVDigestUpdate QAVDigestFinal QAV_MD5'
do k = 1 to words(names)
  if oorexx then do
    call eq word(names, k) 'known to ooRexx', RxFuncQuery(word(names, k)), 0
    call RxFuncDrop word(names, k)
  end
  call eq word(names, k) 'withdrawn', RxFuncQuery(word(names, k)) <> 0, \package
end
if package then
  call eq 'QAV_MD5 still a routine of the package', QAV_MD5('abc'), '900150983cd24fb0d6963f7d28e17f72'
else
  call eq 'QAV_MD5 is no routine now', errorof("QAV_MD5('abc')"), 43

say passed 'passed,' failed 'failed'
exit failed > 0

whole: procedure
  parse arg alg, s
  alg = translate(alg)
  if left(alg, 3) == 'SHA' then return QAV_SHA(s)
  if alg == 'MD4' then return QAV_MD4(s)
  if alg == 'MD5' then return QAV_MD5(s)
  return QAVDigest(s, alg)

inproc: procedure
  call QAVFileDigest '/nonexistent/y', , 'local'
  return local

errorof: procedure expose ctx l. s. rs. c
  signal on syntax name caught
  interpret 'x =' arg(1)
  return 0
caught:
  return rc

eq: procedure expose passed failed
  parse arg what, got, want
  if got == want then passed = passed + 1
  else do
    failed = failed + 1
    say 'FAIL:' what': got ['got'], want ['want']'
  end
  return
