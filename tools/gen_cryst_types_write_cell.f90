! Writes the expected printed blocks of two unit-cell records filled with the
! values below (the same literals as tests/library/cryst_types_write_test.cpp),
! with the record formats of the cell printer, so that gfortran is the
! reference for the edit descriptors.  Build and run once from the repository
! root:
!   gfortran -o /tmp/gen_cell tools/gen_cryst_types_write_cell.f90 && /tmp/gen_cell
! The output files under tests/data/ are committed.
program gen_cryst_types_write_cell
  implicit none
  real :: cell(3), ang(3), rcell(3), rang(3), vol, rvol
  real :: gd(3,3), gr(3,3), co(3,3), oc(3,3), bl(3,3), bli(3,3)
  real :: zero, qnan

  cell = [5.4312, 7.1204, 9.8765]
  ang = [82.31, 97.62, 103.44]
  rcell = [0.1891234, 0.1457789, 0.1023456]
  rang = [97.1234, 83.5678, 76.9012]
  vol = 362.8791
  rvol = 0.002755737
  gd = reshape([29.49793, -8.9876, -7.1234, -8.9876, 50.69994, 9.4321, -7.1234, 9.4321, 97.54525], [3,3])
  gr = reshape([0.03576766, 0.003123, 0.001234, 0.003123, 0.02125149, -0.00123, 0.001234, -0.00123, 0.01047462], [3,3])
  co = reshape([5.4312, 0.0, 0.0, -1.6543, 6.9256, 0.0, -1.3111, 0.4455, 9.7679], [3,3])
  oc = reshape([0.1841214, 0.0, 0.0, 0.0439801, 0.1443918, 0.0, 0.02271, -0.00658, 0.1023761], [3,3])
  bl = reshape([0.1891234, 0.0, 0.0, 0.0329, 0.1420123, 0.0, 0.0114, -0.0132, 0.1012506], [3,3])
  bli = reshape([5.287546, 0.0, 0.0, -1.2251, 7.041644, 0.0, -0.7562, 0.918, 9.876487], [3,3])
  open(10, file='tests/data/cryst_types_write_cell_A.txt', status='replace')
  call block(10, 'A')
  close(10)

  zero = 0.0
  qnan = zero / zero
  vol = 12345678.0
  rvol = 1.0 / 12345678.0
  gd(1,1) = qnan
  cell(2) = 123456789.0
  open(10, file='tests/data/cryst_types_write_cell_a_lower.txt', status='replace')
  call block(10, 'a')
  close(10)

contains

  subroutine block(lun, frame)
    integer, intent(in) :: lun
    character(len=1), intent(in) :: frame
    integer :: i
    write(lun, '(/,a)') '        Metric information:'
    write(lun, '(a,/)') '        -------------------'
    write(lun, '(a,/)') ' => Direct cell parameters:'
    write(lun, '(3(a,f12.4))') '         a = ', cell(1), '      b = ', cell(2), '      c = ', cell(3)
    write(lun, '(3(a,f12.3))') '     alpha = ', ang(1), '   beta = ', ang(2), '  gamma = ', ang(3)
    write(lun, '(a,f12.4)') '                        Direct Cell Volume = ', vol
    write(lun, '(/,a,/)') ' => Reciprocal cell parameters:'
    write(lun, '(3(a,f12.6))') '         a*= ', rcell(1), '      b*= ', rcell(2), '      c*= ', rcell(3)
    write(lun, '(3(a,f12.3))') '     alpha*= ', rang(1), '   beta*= ', rang(2), '  gamma*= ', rang(3)
    write(lun, '(a,f12.8)') '                    Reciprocal Cell Volume = ', rvol
    write(lun, '(/,a,/)') ' => Direct and Reciprocal Metric Tensors:'
    write(lun, '(a)') '                   GD                                       GR'
    do i = 1, 3
      write(lun, '(3f12.4,a,3f12.6)') gd(i,:), '      ', gr(i,:)
    end do
    if (frame == 'A') then
      write(lun, '(/,a,/)') ' =>  Cartesian frame: x // a; y is in the ab-plane; z is x ^ y   '
    else
      write(lun, '(/,a,/)') ' =>  Cartesian frame: z // c; y is in the bc-plane; x is y ^ z   '
    end if
    write(lun, '(a)') '     Crystal_to_Orthonormal_Matrix              Orthonormal_to_Crystal Matrix'
    write(lun, '(a)') '              Cr_Orth_cel                               Orth_Cr_cel  '
    do i = 1, 3
      write(lun, '(3f12.4,a,3f12.6)') co(i,:), '      ', oc(i,:)
    end do
    write(lun, '(/,a)') '     Busing-Levy B-matrix: Hc=B.H            Inverse of the Busing-Levy B-matrix'
    write(lun, '(a)') '                BL_M                                      BL_Minv  '
    do i = 1, 3
      write(lun, '(3f12.6,a,3f12.4)') bl(i,:), '      ', bli(i,:)
    end do
  end subroutine block

end program gen_cryst_types_write_cell
