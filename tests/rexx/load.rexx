/* Loading and unloading the package through the real interpreter. The
   argument is every name of the function table. */
options NOEXT_COMMANDS_AS_FUNCS
parse arg names
if words(names) < 2 then do
  say 'FAIL: no names of the function table given'
  exit 1
end
passed = 0; failed = 0
parse version v
oorexx = pos('ooRexx', v) > 0
/* ooRexx's RxFuncAdd loads a library with a package entry as a package
   of its own kind: the process then keeps all of its routines, which
   neither QAVDropFuncs nor RxFuncDrop withdraws (QAV_PACKAGE says the
   build has the entry). */
package = oorexx & value('QAV_PACKAGE', , 'ENVIRONMENT') == 1

call RxFuncAdd 'QAVLoadFuncs', 'QAVFUNC', 'QAVLoadFuncs'
call check 'QAVLoadFuncs returns ""', QAVLoadFuncs() == ''
do i = 1 to words(names)
  call check word(names, i) 'registered', RxFuncQuery(word(names, i)) = 0
end
call check 'QAVLoadFuncs twice', QAVLoadFuncs() == ''

/* With an argument: error 40 and nothing registered. */
call QAVDropFuncs
call RxFuncAdd 'QAVLoadFuncs', 'QAVFUNC', 'QAVLoadFuncs'
call check 'argument gives 40', calls40('x') = 40
call check 'empty argument gives 40', calls40('') = 40
call check 'nothing registered after 40', RxFuncQuery('QAV_MD5') <> 0 | package

call QAVLoadFuncs
call check 'QAVDropFuncs returns ""', QAVDropFuncs() == ''
/* ooRexx keeps the routines a program has called in a table of its own,
   apart from the registrations, and only the built-in RxFuncDrop clears
   it: this program called the two loaders. */
called = ''
if oorexx then called = 'QAVLoadFuncs QAVDropFuncs'
if package then called = names
do i = 1 to words(names)
  name = word(names, i)
  if wordpos(name, called) > 0 then
    call check name 'still known to ooRexx', RxFuncQuery(name) = 0
  else
    call check name 'withdrawn', RxFuncQuery(name) <> 0
end
do i = 1 to words(called)
  call RxFuncDrop word(called, i)
  if package then
    call check word(called, i) 'kept by ooRexx, a package''s', RxFuncQuery(word(called, i)) = 0
  else
    call check word(called, i) 'withdrawn after RxFuncDrop', RxFuncQuery(word(called, i)) <> 0
end

say passed 'passed,' failed 'failed'
exit failed > 0

calls40: procedure
  signal on syntax name got40
  call QAVLoadFuncs arg(1)
  return 0
got40:
  return rc

check: procedure expose passed failed
  parse arg what, ok
  if ok then passed = passed + 1
  else do
    failed = failed + 1
    say 'FAIL:' what
  end
  return
