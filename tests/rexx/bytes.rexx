/* QAVFileBytes under the interpreter: a file's bytes as they are, by
   names the system resolves and ooRexx would tidy, a FIFO that ooRexx
   cannot open, offsets and lengths at and past the end, and the reasons
   of the failures. */
options NOEXT_COMMANDS_AS_FUNCS
passed = 0; failed = 0
call RxFuncAdd 'QAVLoadFuncs', 'QAVFUNC', 'QAVLoadFuncs'
call QAVLoadFuncs
/* A directory of its own, made without ADDRESS ... WITH, whose ooRexx
   code valgrind finds reading uninitialised memory. */
do until rc = 0
  d = '/tmp/qavbytes.'random(0, 99999)'.'random(0, 99999)
  address system 'mkdir' d '2> /dev/null'
end
all = xrange('00'x, 'ff'x) || '0d0a0a0d1a'x
call make d'/all', all
call make d'/top', 'top'
address system 'mkdir -p' d'/x/sub && ln -s x/sub' d'/lnk && mkfifo' d'/fifo'
call make d'/x/top', 'deep'

call eq 'whole', QAVFileBytes(d'/all'), all
call eq 'a piece', QAVFileBytes(d'/all', 250, 6), substr(all, 251, 6)
call eq 'from an offset to the end', QAVFileBytes(d'/all', 256), '0d0a0a0d1a'x
call eq 'at the end', QAVFileBytes(d'/all', length(all)), ''
call eq 'past the end', QAVFileBytes(d'/all', 1000, 5), ''
call eq 'no length', QAVFileBytes(d'/all', 0, 0), ''
call eq 'an offset as REXX writes it', QAVFileBytes(d'/all', '2.5E2', ' 6 '), substr(all, 251, 6)
/* The system's names: ".." after a link is the link's target's parent. */
call eq '.. after a link', QAVFileBytes(d'/lnk/../top'), 'deep'
call eq '//, ./ and ..', QAVFileBytes(d'//x/./sub/../top'), 'deep'
call eq '/dev/null', QAVFileBytes('/dev/null', , , 'why') || why, ''

/* A FIFO: all its bytes, or a failure when they are more than asked. */
address system 'cat' d'/all >' d'/fifo &'
call eq 'a FIFO', QAVFileBytes(d'/fifo'), all
address system 'cat' d'/all >' d'/fifo 2> /dev/null &'
call eq 'a FIFO longer than asked', QAVFileBytes(d'/fifo', , 10, 'why') '['why']', ' [File too large]'
call eq 'an offset on a FIFO', QAVFileBytes(d'/fifo', 1, , 'why') '['why']', ' [Illegal seek]'

why = 'stale'
call eq 'a missing file', QAVFileBytes(d'/none', , , 'why') '['why']', ' [No such file or directory]'
call eq 'a directory', QAVFileBytes(d'/x', , , 'r.1') '['r.1']', ' [Is a directory]'
call eq 'a read sets the variable', QAVFileBytes(d'/top', , , 'why') '['why']', 'top []'
call eq 'without a variable', refused(d'/none'), 40
call eq 'an offset that is no number', refused(d'/all', 'x'), 40
call eq 'a negative length', refused(d'/all', 0, -1), 40
call eq 'a constant symbol for the reason', refused(d'/none', , , '9'), 40

address system 'rm -rf' d
say passed 'passed,' failed 'failed'
exit failed > 0

make: procedure
  parse arg f, data
  call charout f, data, 1
  call stream f, 'c', 'close'
  return

refused: procedure
  signal on syntax name refusedit
  select
    when arg() = 1 then call QAVFileBytes arg(1)
    when arg() = 2 then call QAVFileBytes arg(1), arg(2)
    when arg() = 3 then call QAVFileBytes arg(1), arg(2), arg(3)
    otherwise call QAVFileBytes arg(1), arg(2), arg(3), arg(4)
  end
  return 0
refusedit:
  return rc

eq: procedure expose passed failed
  parse arg what, got, want
  if got == want then passed = passed + 1
  else do
    failed = failed + 1
    say 'FAIL:' what': got ['c2x(left(got, 100))'], want ['c2x(left(want, 100))']'
  end
  return
