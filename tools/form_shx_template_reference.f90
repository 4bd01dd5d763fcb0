! Reference SHELX-style templates written by gfortran with the edit
! descriptors of the template writer: the expected files of
! tests/library/form_cif_shelx_template_test.cpp.
!
!   gfortran -o /tmp/shx_ref tools/form_shx_template_reference.f90
!   (cd tests/data/formats && /tmp/shx_ref)
!
! Writes shx_template_p21c.ins, shx_template_fdd2.ins, shx_template_c.ins and
! shx_template_origin.ins; commit them.
program shx_template_reference
  implicit none
  real :: cell(3) = (/9.6542, 8.0161, 13.3027/), ang(3) = (/90.0, 98.413, 90.0/)
  real :: scell(3) = (/0.0003, 0.0002, 0.0004/), sang(3) = (/0.0, 0.0015, 0.0/)
  character(len=40) :: ops(4)
  character(len=10) :: labels(3) = (/'O1        ', 'C10LONG   ', 'H1        '/)
  real :: xyz(3, 3), occ(3) = (/1.0, 0.5, 0.333/)

  xyz(:, 1) = (/0.12345, 0.23456, 0.34567/)
  xyz(:, 2) = (/-0.5, 1.25, 0.0/)
  xyz(:, 3) = (/0.99999, -0.00001, 10.5/)

  ! P 1 21/c 1, refinement
  open(10, file='shx_template_p21c.ins', status='replace')
  call header(10, 'zx117 in P 21/c', 0.71073, 4)
  ops(2) = '-X,Y+1/2,-Z+1/2'
  call symmetry(10, 1, 2)
  call refinement(10)
  call footer(10)

  ! F d d 2, Patterson search
  open(10, file='shx_template_fdd2.ins', status='replace')
  call header(10, 'F d d 2', 1.54184, 16)
  ops(2) = '-X,-Y,Z'
  ops(3) = 'X+1/4,-Y+1/4,Z+1/4'
  ops(4) = '-X+1/4,Y+1/4,Z+1/4'
  call symmetry(10, -4, 4)
  write(10, '(a)') 'PATT '
  call footer(10)

  ! A C-centred centric group of the identity alone, no command
  open(10, file='shx_template_c.ins', status='replace')
  call header(10, '', 0.71073, 2)
  call symmetry(10, 7, 1)
  call footer(10)

  ! An inversion centre off the origin (Hall -P 2ybc (x+1/8,y,z+1/4)):
  ! LATT negative, and every operator after the identity a SYMM card
  open(10, file='shx_template_origin.ins', status='replace')
  call header(10, 'origin elsewhere', 0.71073, 4)
  ops(2) = '-X+1/4,Y+1/2,-Z'
  ops(3) = '-X+1/4,-Y,-Z+1/2'
  ops(4) = 'X,-Y+1/2,Z+1/2'
  call symmetry(10, -1, 4)
  call refinement(10)
  call footer(10)

contains

  subroutine header(u, title, lambda, z)
    integer, intent(in) :: u, z
    character(len=*), intent(in) :: title
    real, intent(in) :: lambda
    write(u, '(a)') 'TITL '//trim(title)
    write(u, '(a,f8.5,3f8.4,3f7.3)') 'CELL ', lambda, cell, ang
    write(u, '(a,i3,a,3f8.4,3f7.3)') 'ZERR ', z, '     ', scell, sang
  end subroutine header

  ! LATT, the SYMM cards of ops(2:n), and SFAC and UNIT without values.
  subroutine symmetry(u, latt, n)
    integer, intent(in) :: u, latt, n
    integer :: k
    write(u, '(a,i2)') 'LATT ', latt
    do k = 2, n
      write(u, '(a)') 'SYMM '//ops(k)
    end do
    write(u, '(a)') 'SFAC '
    write(u, '(a)') 'UNIT '
  end subroutine symmetry

  ! The commands of a refinement and the atoms.
  subroutine refinement(u)
    integer, intent(in) :: u
    integer :: k
    write(u, '(a)') 'L.S. 10'
    write(u, '(a)') 'FVAR 1.0'
    write(u, '(a)') 'WGHT 0.2'
    write(u, '(a)') 'FMAP 2'
    do k = 1, 3
      write(u, '(a4,i3,4f11.5)') labels(k), 0, xyz(:, k), occ(k) + 10.0
    end do
  end subroutine refinement

  subroutine footer(u)
    integer, intent(in) :: u
    write(u, '(a)') 'HKLF 4'
    write(u, '(a)') 'END '
    close(u)
  end subroutine footer

end program shx_template_reference
