#!/bin/sh
# Converts demo rights rows written the old way ("INSERT INTO S_RoleRights (Comp_Id, Role_Id, Form_Id, ...") into
# rows of the rights groups' table N_UserRightsDetail. Run from the top of the tree; repeatable (converted rows no
# longer match).
set -e
files=$(grep -rl --include='*.sql' --include='*.cpp' --exclude-dir='build*' 'INSERT INTO S_RoleRights (Comp_Id, Role_Id, Form_Id,' . || true)
[ -z "$files" ] && exit 0
sed -i 's/INSERT INTO S_RoleRights (Comp_Id, Role_Id, Form_Id,/INSERT INTO N_UserRightsDetail (Comp_Id, Master_Id, Object_Id,/' $files
echo "$files"
