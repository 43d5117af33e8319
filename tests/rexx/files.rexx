/* QAVFileDigest against coreutils. Each line of the list file is
   ALGORITHM tab WANT tab FILE, where WANT is md5sum's or sha1sum's hex
   digest, or "!" and the reason the file cannot be read. */
options NOEXT_COMMANDS_AS_FUNCS
parse arg list
passed = 0; failed = 0
call RxFuncAdd 'QAVLoadFuncs', 'QAVFUNC', 'QAVLoadFuncs'
call QAVLoadFuncs
do while lines(list) > 0
  parse value linein(list) with alg '09'x want '09'x file
  why = ''
  got = QAVFileDigest(file, alg, 'why')
  /* The package's SHA-1 text as sha1sum prints it. */
  got = translate(space(got, 0), 'abcdef', 'ABCDEF')
  if left(want, 1) == '!' then do
    call eq alg file, '!'why, want
    /* Without the variable the call is refused (447): error 40. */
    call eq alg file 'without a variable', refused(file, alg), 40
  end
  else call eq alg file, got, want
end
say passed 'passed,' failed 'failed'
exit failed > 0

refused: procedure
  signal on syntax name refusedit
  call QAVFileDigest arg(1), arg(2)
  return 0
refusedit:
  return rc

eq: procedure expose passed failed
  parse arg what, got, want
  if got == want then passed = passed + 1
  else do
    failed = failed + 1
    say 'FAIL:' what': got ['got'], want ['want']'
  end
  return
