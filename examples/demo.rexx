/* demo.rexx: load QAVFUNC the way any REXX program does, and use it.
   Usage: regina demo.rexx [file ...]                                 */
call RxFuncAdd 'QAVLoadFuncs', 'QAVFUNC', 'QAVLoadFuncs'
call QAVLoadFuncs

say 'Digests of a few strings:'
call show 'abc'
call show 'message digest'
call show ''
call show xrange('00'x, 'ff'x), "xrange('00'x, 'ff'x)"

/* Each file named on the command line, read by the package in pieces:
   memory stays the same whatever the file's size. */
parse arg files
do while files <> ''
  parse var files file files
  say
  say file
  algs = "MD5 MD4 SHA-1 SHA-256"
  do a = 1 to words(algs)
    alg = word(algs, a)
    sum = QAVFileDigest(file, alg, 'why')
    if sum == '' then do
      say '  'why
      leave
    end
    say '  'left(alg, 7) sum
  end
end

call QAVDropFuncs
exit 0

show: procedure
  parse arg text, label
  if label = '' then label = '"'text'"'
  say
  say label '('length(text) 'bytes)'
  say '  MD5  ' QAV_MD5(text)
  say '  MD4  ' QAV_MD4(text)
  /* QAV_SHA refuses an empty string with error 40. */
  if text == '' then say '  SHA-1 (not defined for an empty string)'
  else say '  SHA-1' QAV_SHA(text)
  return
