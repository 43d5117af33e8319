/* demo.rexx: load QAVFUNC the way any REXX program does. */
call RxFuncAdd 'QAVLoadFuncs', 'QAVFUNC', 'QAVLoadFuncs'
call QAVLoadFuncs

names = 'QAVLoadFuncs QAVDropFuncs QAV_MD5 VADovi3 QAV_MD4 QAV_SHA'
do i = 1 to words(names)
  name = word(names, i)
  if RxFuncQuery(name) = 0 then say left(name, 14) 'registered'
  else say left(name, 14) 'not registered'
end
